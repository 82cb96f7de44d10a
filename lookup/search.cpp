/*
 * Builds the search URL for the current host, records it as the last search URL, then fetches and
 * reads the page. lookup_standard sends a plain GET and keeps only the current row; search goes
 * through fetch_page and also keeps the status, Retry-After, failure reason and result-page check.
 * host_ and last_url_ are shared by all threads and touched only under mutex_.
 */
#include "lookup/search.h"

#include <cstdlib>
#include <mutex>

#include "http/request.h"
#include "http/wire_header.h"
#include "lookup/fetch.h"

namespace lookup {

using text::Text;

Text Site::default_host() {
    const char* env = std::getenv("STDCHECK_HOST");
    return (env != nullptr && *env != '\0') ? env : kPublicHost;
}

Site::Site(Text host) : host_(std::move(host)) {}

Text Site::host() const {
    std::lock_guard lock(mutex_);
    return host_;
}

void Site::set_host(const Text& host) {
    std::lock_guard lock(mutex_);
    host_ = host;
}

Text Site::search_url(const Text& keyword) const {
    return text::concat_text("http://", host(), "/s.jsp?keyword=", keyword, "&pageNum=1");
}

Text Site::last_search_url() const {
    std::lock_guard lock(mutex_);
    return last_url_;
}

Text Site::begin_lookup(const Text& keyword) {
    // search_url takes mutex_ itself through host(), so the URL is built before this lock; taking
    // the lock first would lock the non-recursive mutex twice.
    Text url = search_url(keyword);
    std::lock_guard lock(mutex_);
    last_url_ = url;
    return url;
}

namespace {

// A search URL longer than a fetch sends is not sent by the plain lookup either.
constexpr std::size_t kLongestSearchUrl = 64 * 1024;

}  // namespace

LookupResult Site::lookup_standard(const Text& keyword, Text* url_used) {
    const Text url = begin_lookup(keyword);
    if (url_used != nullptr) *url_used = url;
    // An over-long URL is read as an empty page, giving whatever extract_current_row yields for no
    // text.
    if (url.size() > kLongestSearchUrl) return extract_current_row({});  // as if unanswered
    const text::Bytes body = http::http_request(url, 0);
    return extract_current_row(page_text(body));
}

SearchAnswer Site::search(const Text& keyword, int timeout_seconds) {
    SearchAnswer answer;
    answer.url = begin_lookup(keyword);
    Fetched fetched = fetch_page(answer.url, timeout_seconds);
    answer.url_refused = fetched.url_refused;
    answer.http_status = fetched.http_status;
    answer.failure = fetched.failure;
    answer.retry_after = fetched.retry_after;
    answer.page = read_search_page(page_text(fetched.body));
    // A refused URL reads as a request with no answer.
    if (!answer.url_refused) {
        // When the URL was refused, result_page stays false, so the page says nothing about the
        // standard.
        answer.page.result_page =
            is_result_page(std::string_view(fetched.body.data(), fetched.body.size()));
    }
    return answer;
}

bool refused_by_site(int http_status) {
    return http_status == 403 || http_status == 429 || http_status == 503;
}

long long retry_after_seconds(const Text& response_headers) {
    for (const Text& line : text::split_text(response_headers, "\r\n")) {
        const int colon = text::find_text(line, ":");
        if (colon == -1) continue;
        if (!text::text_equal(text::to_upper(text::trim_text(text::left_text(line, colon - 1))),
                              "RETRY-AFTER")) {
            continue;
        }
        const Text value =
            text::trim_text(text::mid_text(line, colon + 1, text::text_length(line)));
        // Only the first Retry-After line counts, its name matched in any case. A date or any
        // non-digit gives -1, and more than 12 digits clamps, which keeps stoll in range:
        // "Retry-After: 120" gives 120.
        if (value.empty() || value.find_first_not_of("0123456789") != Text::npos) return -1;
        // Long values are clamped: nobody waits that long anyway, and the
        // message says at least that much was asked.
        return value.size() > 12 ? kLongestRetryAfter : std::stoll(value);
    }
    return -1;
}

}  // namespace lookup
