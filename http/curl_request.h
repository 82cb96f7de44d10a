// The request object over libcurl's easy interface: synchronous, one pooled
// easy handle per object (so connections outlive it), redirects followed
// unless switched off, and every request ended within twice its time-out.
#pragma once

#include <memory>

#include "http/request_object.h"

namespace http {

// A response body above this ends the request as a failure.
constexpr std::size_t kMaxResponseBody = 64u << 20;

// The platform's own time-outs, when the routine sets none: 60 s to connect,
// no limit on a quiet transfer.
constexpr int kPlatformConnectTimeoutMs = 60000;
// The whole request's limit then: twice the longest of those.
constexpr long kPlatformOverallLimitMs = 2L * kPlatformConnectTimeoutMs;

// Twice the largest of the four time-outs, so a server that keeps sending a
// byte now and then cannot hold a request; kPlatformOverallLimitMs when none
// of them is positive.
long overall_limit_ms(int resolve_ms, int connect_ms, int send_ms, int receive_ms);

std::shared_ptr<RequestObject> make_curl_request();

}  // namespace http
