// libcurl easy handles kept between requests, process-wide, so that a request
// reuses the connection its predecessor left open. Each handle keeps its own
// connections and serves one request at a time: libcurl's shared connection
// cache is not safe across threads, and the single query may run beside a batch.
#pragma once

#include <curl/curl.h>

namespace http {

// The handle that served most recently, or a new one; nullptr when libcurl
// cannot make one. The caller has it to itself until it gives it back.
CURL* acquire_easy_handle();

// Clears every option the request set, keeps the open connections, and puts
// the handle back for the next request.
void release_easy_handle(CURL* easy);

}  // namespace http
