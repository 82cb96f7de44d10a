// Asking the standards search site about one keyword: the search URL, the
// page, and the current edition's row in it.
#pragma once

#include <mutex>

#include "http/request_object.h"
#include "lookup/extract.h"
#include "lookup/search_page.h"
#include "text/text.h"

namespace lookup {

// One search request's outcome, with what the batch needs to judge it.
struct SearchAnswer {
    text::Text url;
    int http_status = 0;         // 0: no answer
    long long retry_after = -1;  // seconds the answer asked to wait (Retry-After), -1: not asked
    // Never sent: the request routine cannot send this URL (a line break in
    // it), or it is longer than any server takes (64 KiB).
    bool url_refused = false;
    // Why no response came, when none did (http_status 0).
    http::TransferFailure failure = http::TransferFailure::kNone;
    SearchPage page;
};

// The search site the program asks: its host, and the URL of its most recent
// lookup. Made once at start-up and passed to whoever asks; any thread may
// call it.
class Site {
  public:
    // The public site asked when nothing names another.
    static constexpr char kPublicHost[] = "www.csres.com";
    // kPublicHost unless STDCHECK_HOST says otherwise; may carry a port, as
    // "127.0.0.1:8080".
    static text::Text default_host();

    explicit Site(text::Text host = default_host());
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    text::Text host() const;
    // The host the window kept or --host names; lookups after it go there.
    void set_host(const text::Text& host);

    // "http://" + host + "/s.jsp?keyword=" + keyword, byte for byte, + "&pageNum=1".
    text::Text search_url(const text::Text& keyword) const;

    // The URL of the most recent lookup, "" before the first. Reads and
    // writes are whole-value and guarded, so lookups on several threads never
    // see a torn URL.
    text::Text last_search_url() const;

    // Stores the search URL in last_search_url, fetches the page with a plain
    // GET and returns its current row. Never fails: a failed request gives
    // "未找到现行". `url_used`, when given, receives this lookup's own URL.
    LookupResult lookup_standard(const text::Text& keyword, text::Text* url_used = nullptr);

    // Stores the search URL in last_search_url and fetches and reads the page,
    // as lookup_standard does, keeping the answer's status, Retry-After and
    // why no response came. `timeout_seconds` bounds each phase of the request
    // as the request routine's time-out does; 0 leaves the routine's default.
    SearchAnswer search(const text::Text& keyword, int timeout_seconds = 0);

  private:
    // Builds the URL and makes it the last search URL, before the request goes out.
    text::Text begin_lookup(const text::Text& keyword);

    mutable std::mutex mutex_;
    text::Text host_;
    text::Text last_url_;
};

// The statuses the whole site answers with when it is busy or guards itself
// (403, 429, 503); every other error status is about the one request.
bool refused_by_site(int http_status);

// Whole seconds from a Retry-After header in a response header block; -1 when
// there is none or it gives a date. A wait past kLongestRetryAfter reads as that.
constexpr long long kLongestRetryAfter = 999999999999LL;
long long retry_after_seconds(const text::Text& response_headers);

}  // namespace lookup
