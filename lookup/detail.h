// Asking the search site for one standard's detail page, at the link its
// result row gives, with what the batch needs to pace and judge the answer.
#pragma once

#include "http/request_object.h"
#include "lookup/detail_page.h"
#include "text/text.h"

namespace lookup {

// "http://" + host + link; a link without its leading "/" gets one.
text::Text detail_url(const text::Text& host, const text::Text& link);

// One detail request's outcome, as SearchAnswer tells a search's.
struct DetailAnswer {
    text::Text url;
    int http_status = 0;         // 0: no answer; 404: a dead link
    long long retry_after = -1;  // seconds the answer asked to wait (Retry-After), -1: not asked
    bool url_refused = false;    // never sent (a line break in the link, or far too long)
    http::TransferFailure failure = http::TransferFailure::kNone;  // when http_status is 0
    DetailPage page;  // read from the body whatever the status; empty when none came
};

// Fetches and reads the detail page at `link`. Never touches last_search_url.
// `timeout_seconds` as for search(); 0 leaves the request routine's default.
DetailAnswer fetch_detail(const text::Text& host, const text::Text& link, int timeout_seconds = 0);

}  // namespace lookup
