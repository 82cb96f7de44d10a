#include "lookup/search.h"

#include <cstdlib>
#include <mutex>

#include "http/request.h"
#include "http/wire_header.h"

namespace lookup {

using text::Text;

Text Site::default_host() {
    const char* env = std::getenv("STDCHECK_HOST");
    return (env != nullptr && *env != '\0') ? env : "www.csres.com";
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
    Text url = search_url(keyword);
    std::lock_guard lock(mutex_);
    last_url_ = url;
    return url;
}

namespace {

// Web servers refuse request lines past a few KiB; a search URL this long
// comes only from a list line that is no standard number, and sending it
// would copy it into the header block again and again (the Referer too).
constexpr std::size_t kLongestSearchUrl = 64 * 1024;

bool url_sendable(const Text& url) {
    return url.size() <= kLongestSearchUrl && http::url_fit_to_open(url);
}

// The page text: the body up to its first NUL byte, unconverted.
std::string_view page_text(const text::Bytes& body) {
    const std::string_view all(body.data(), body.size());
    return all.substr(0, all.find('\0'));
}

}  // namespace

LookupResult Site::lookup_standard(const Text& keyword, Text* url_used) {
    const Text url = begin_lookup(keyword);
    if (url_used != nullptr) *url_used = url;
    if (url.size() > kLongestSearchUrl) return extract_current_row({});  // as if unanswered
    const text::Bytes body = http::http_request(url, 0);
    return extract_current_row(page_text(body));
}

SearchAnswer Site::search(const Text& keyword, int timeout_seconds) {
    SearchAnswer answer;
    answer.url = begin_lookup(keyword);
    answer.url_refused = !url_sendable(answer.url);
    if (answer.url_refused) {
        answer.page = read_search_page({});  // as a request with no answer reads
        return answer;
    }
    // The object is lent to the routine so that it can tell afterwards why no
    // response came; a factory that has none gives a request with no answer.
    const http::RequestObjectFactory& factory = http::request_object_factory();
    std::shared_ptr<http::RequestObject> object = factory ? factory() : nullptr;
    Text response_headers;
    const std::optional<int> timeout =
        timeout_seconds > 0 ? std::optional<int>(timeout_seconds) : std::nullopt;
    const text::Bytes body =
        object ? http::http_request(answer.url, 0, {}, nullptr, nullptr, nullptr, &response_headers,
                                    &answer.http_status, {}, {}, {}, timeout, {}, {}, {}, object)
               : text::Bytes();
    if (object && answer.http_status == 0) answer.failure = object->failure();
    answer.retry_after = retry_after_seconds(response_headers);
    answer.page = read_search_page(page_text(body));
    answer.page.result_page = is_result_page(std::string_view(body.data(), body.size()));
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
