#include "lookup/fetch.h"

#include <optional>

#include "http/request.h"
#include "http/wire_header.h"
#include "lookup/search.h"

namespace lookup {
namespace {

// Web servers refuse request lines past a few KiB; a URL this long comes only
// from a list line that is no standard number (or a page that is no site's),
// and sending it would copy it into the header block again and again (the
// Referer too).
constexpr std::size_t kLongestUrl = 64 * 1024;

}  // namespace

std::string_view page_text(const text::Bytes& body) {
    const std::string_view all(body.data(), body.size());
    return all.substr(0, all.find('\0'));
}

Fetched fetch_page(const text::Text& url, int timeout_seconds) {
    Fetched fetched;
    fetched.url_refused = url.size() > kLongestUrl || !http::url_fit_to_open(url);
    if (fetched.url_refused) return fetched;
    // The object is lent to the routine so that it can tell afterwards why no
    // response came; a factory that has none gives a request with no answer.
    const http::RequestObjectFactory& factory = http::request_object_factory();
    std::shared_ptr<http::RequestObject> object = factory ? factory() : nullptr;
    if (!object) return fetched;
    text::Text response_headers;
    const std::optional<int> timeout =
        timeout_seconds > 0 ? std::optional<int>(timeout_seconds) : std::nullopt;
    fetched.body =
        http::http_request(url, 0, {}, nullptr, nullptr, nullptr, &response_headers,
                           &fetched.http_status, {}, {}, {}, timeout, {}, {}, {}, object);
    if (fetched.http_status == 0) fetched.failure = object->failure();
    fetched.retry_after = retry_after_seconds(response_headers);
    return fetched;
}

}  // namespace lookup
