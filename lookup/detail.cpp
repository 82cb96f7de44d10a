/*
 * Builds the detail page's URL from the host and the result row's link, fetches it once through
 * fetch_page, copies the status, Retry-After, refusal and failure fields into the answer, and
 * parses the body (up to its first NUL byte) as a detail page whatever the status.
 */
#include "lookup/detail.h"

#include "lookup/fetch.h"

namespace lookup {

text::Text detail_url(const text::Text& host, const text::Text& link) {
    // Only a link that lacks the leading slash gets one, so "a.asp" and "/a.asp" give the same
    // URL.
    return text::concat_text("http://", host, link.starts_with('/') ? "" : "/", link);
}

DetailAnswer fetch_detail(const text::Text& host, const text::Text& link, int timeout_seconds) {
    DetailAnswer answer;
    answer.url = detail_url(host, link);
    const Fetched fetched = fetch_page(answer.url, timeout_seconds);
    answer.http_status = fetched.http_status;
    answer.retry_after = fetched.retry_after;
    answer.url_refused = fetched.url_refused;
    answer.failure = fetched.failure;
    answer.page = read_detail_page(page_text(fetched.body));
    return answer;
}

}  // namespace lookup
