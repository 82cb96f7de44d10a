#include "lookup/search.h"

#include <cstdlib>
#include <mutex>

#include "http/request.h"
#include "http/wire_header.h"
#include "lookup/fetch.h"

namespace lookup {

using text::Text;

namespace {

struct Globals {
    std::mutex mutex;
    Text host;
    bool host_set = false;
    Text last_url;
};

Globals& globals() {
    static Globals g;
    return g;
}

}  // namespace

Text search_host() {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    if (!g.host_set) {
        const char* env = std::getenv("STDCHECK_HOST");
        g.host = (env != nullptr && *env != '\0') ? env : "www.csres.com";
        g.host_set = true;
    }
    return g.host;
}

void set_search_host(const Text& host) {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    g.host = host;
    g.host_set = true;
}

Text last_search_url() {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    return g.last_url;
}

void release_last_search_url() {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    Text().swap(g.last_url);
}

Text search_url(const Text& keyword) {
    return text::concat_text("http://", search_host(), "/s.jsp?keyword=", keyword, "&pageNum=1");
}

namespace {

// Builds the URL and makes it the last search URL, before the request goes out.
Text begin_lookup(const Text& keyword) {
    Text url = search_url(keyword);
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    g.last_url = url;
    return url;
}

// A search URL longer than a fetch sends is not sent by the plain lookup either.
constexpr std::size_t kLongestSearchUrl = 64 * 1024;

}  // namespace

LookupResult lookup_standard(const Text& keyword, Text* url_used) {
    const Text url = begin_lookup(keyword);
    if (url_used != nullptr) *url_used = url;
    if (url.size() > kLongestSearchUrl) return extract_current_row({});  // as if unanswered
    const text::Bytes body = http::http_request(url, 0);
    return extract_current_row(page_text(body));
}

SearchAnswer search(const Text& keyword, int timeout_seconds) {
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
        answer.page.result_page =
            is_result_page(std::string_view(fetched.body.data(), fetched.body.size()));
    }
    return answer;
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
        if (value.empty() || value.find_first_not_of("0123456789") != Text::npos) return -1;
        // Long values are clamped: nobody waits that long anyway, and the
        // message says at least that much was asked.
        return value.size() > 12 ? kLongestRetryAfter : std::stoll(value);
    }
    return -1;
}

}  // namespace lookup
