// One plain GET of a page on the search site, keeping what a batch needs to
// pace and judge the answer: its status, Retry-After and why none came. The
// search and the detail page both fetch through it.
#pragma once

#include "http/request_object.h"
#include "text/text.h"

namespace lookup {

struct Fetched {
    int http_status = 0;         // 0: no answer
    long long retry_after = -1;  // seconds the answer asked to wait, -1: not asked
    // Never sent: the request routine cannot send this URL (a line break in
    // it), or it is longer than any server takes.
    bool url_refused = false;
    http::TransferFailure failure = http::TransferFailure::kNone;  // when http_status is 0
    text::Bytes body;
};

// `timeout_seconds` bounds each phase of the request as the request routine's
// time-out does; 0 leaves the routine's default.
Fetched fetch_page(const text::Text& url, int timeout_seconds);

// The body up to its first NUL byte, unconverted.
std::string_view page_text(const text::Bytes& body);

}  // namespace lookup
