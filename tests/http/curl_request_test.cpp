// The request routine over libcurl, on the wire, against the stand-in site.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "http/curl_request.h"
#include "http/request.h"
#include "tests/support/raw_listener.h"
#include "tools/search_site/search_site.h"

using namespace http;
using search_site::Fault;
using search_site::FaultKind;
using search_site::SearchSite;

namespace {

// Each test gets its own SearchSite, whose requests and connections are counted per test. url()
// turns a target into an absolute address on that site.
class OnTheWire : public ::testing::Test {
  protected:
    std::string url(const std::string& target) const { return "http://" + site_.host() + target; }

    // The defaults "unset" and -1 are never results, so a test can see that http_request wrote
    // both out-parameters. The failure tests expect them overwritten with "" and 0.
    struct Outcome {
        Bytes body;
        Text response_headers = "unset";
        int status = -1;
    };
    // Arguments are positional. The second is the method code (0 is GET here), the seventh and
    // eighth receive the response headers and status, the ninth switches redirects off, and the
    // twelfth is the time-out in seconds.
    Outcome get(const std::string& target, std::optional<int> timeout = {},
                bool no_redirect = false) {
        Outcome o;
        o.body = http_request(url(target), 0, {}, nullptr, nullptr, nullptr, &o.response_headers,
                              &o.status, no_redirect, {}, {}, timeout);
        return o;
    }

    SearchSite site_;
};

// The lines are compared in order, with Host left out. The Referer is the request's own URL.
// Without cookies or proxy credentials passed in, no Cookie or Proxy-Authorization line goes out.
TEST_F(OnTheWire, DefaultHeaderLinesInOrderAndNothingElseOfOurs) {
    const std::string target = "/s.jsp?keyword=GBT50001&pageNum=1";
    const Outcome o = get(target);
    EXPECT_EQ(o.status, 200);
    ASSERT_EQ(site_.requests().size(), 1u);
    const auto request = site_.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, target);
    std::vector<std::pair<std::string, std::string>> ours;
    for (const auto& h : request.headers) {
        if (h.first != "Host") ours.push_back(h);
    }
    EXPECT_EQ(ours, (std::vector<std::pair<std::string, std::string>>{
                        {"Accept", "*/*"},
                        {"Referer", url(target)},
                        {"Accept-Language", "zh-cn"},
                        {"User-Agent", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"}}));
    EXPECT_FALSE(request.has_header("Cookie"));
    EXPECT_FALSE(request.has_header("Proxy-Authorization"));
}

// The fifth argument receives the cookies the responses set, joined as "a=1; b=2". The response
// headers are those of the last hop only: no status line, and no Location from the redirect before
// it.
TEST_F(OnTheWire, ResponseHeadersOfTheFinalResponseAndCookies) {
    Text returned;
    Text response;
    int status = 0;
    http_request(url("/redirect?to=/cookies"), 0, {}, nullptr, &returned, nullptr, &response,
                 &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(returned, "a=1; b=2");
    EXPECT_EQ(response.find("HTTP/"), Text::npos);
    EXPECT_EQ(response.find("Location"), Text::npos);  // the redirect's own headers are gone
    EXPECT_NE(response.find("Set-Cookie: b=2\r\n"), Text::npos);
}

// With redirects switched off, the 302 itself is the result, and its Location line is in the
// response headers.
TEST_F(OnTheWire, RedirectsFollowedUnlessSwitchedOff) {
    const Outcome followed = get("/redirect?to=/echo");
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body.str(), "GET\n");
    const Outcome stopped = get("/redirect?to=/echo", {}, true);
    EXPECT_EQ(stopped.status, 302);
    EXPECT_NE(stopped.response_headers.find("Location: /echo"), Text::npos);
}

// The echo shows method codes 1, 3 and 5 as POST, PUT and DELETE. When both a text body and a byte
// body (tenth argument) are given, the bytes are sent, embedded NUL included: "PUT\n" plus three
// bytes makes the seven compared. A text POST carries the form content type.
TEST_F(OnTheWire, MethodsAndBodies) {
    Bytes body = http_request(url("/echo"), 1, Text("k=v"));
    EXPECT_EQ(body.str(), "POST\nk=v");
    body = http_request(url("/echo"), 3, Text("text"), nullptr, nullptr, nullptr, nullptr, nullptr,
                        {}, Bytes(std::string("b\0y", 3)));
    EXPECT_EQ(body.str(), std::string("PUT\nb\0y", 7));
    body = http_request(url("/echo"), 5);
    EXPECT_EQ(body.str(), "DELETE\n");
    EXPECT_EQ(site_.requests()[0].header("Content-Type"), "application/x-www-form-urlencoded");
}

// The first request on the shared object is a PUT with an extra header line and redirects off. The
// second, on the same object, must follow the redirect as a GET and drop that line. The three
// recorded requests are the PUT, the redirect hop and the echo, so requests[1] is the hop.
TEST_F(OnTheWire, ABorrowedObjectStartsEachRequestAfresh) {
    const std::shared_ptr<RequestObject> object = make_curl_request();
    Text first = "X-First: 1";
    http_request(url("/echo"), 3, Text("put body"), nullptr, nullptr, &first, nullptr, nullptr,
                 true, {}, {}, {}, {}, {}, {}, object);
    const Bytes second = http_request(url("/redirect?to=/echo"), 0, {}, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, {}, {}, {}, {}, {}, {}, {}, object);
    EXPECT_EQ(second.str(), "GET\n");  // redirects followed again, method GET again
    const auto requests = site_.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_FALSE(requests[1].has_header("X-First"));
}

// A non-2xx status does not discard the body. Only transport failures give an empty one.
TEST_F(OnTheWire, ErrorStatusStillGivesItsBody) {
    const Outcome o = get("/status/404");
    EXPECT_EQ(o.status, 404);
    EXPECT_EQ(o.body.str(), "status page");
}

struct FailureCase {
    const char* name;
    FaultKind fault;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class FailedRequest : public OnTheWire, public ::testing::WithParamInterface<FailureCase> {};

// A two-second time-out bounds each fault. On failure, every out-parameter is reset, not left at
// its sentinel.
TEST_P(FailedRequest, GivesEmptyBodyStatusZeroEmptyHeaders) {
    site_.set_fault_for_all({GetParam().fault, 0});
    const Outcome o = get("/s.jsp?keyword=GBT50001&pageNum=1", 2);
    EXPECT_TRUE(o.body.empty());
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.response_headers, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedRequest,
                         ::testing::Values(FailureCase{"connection_closed_unanswered",
                                                       FaultKind::kReset},
                                           FailureCase{"truncated_body", FaultKind::kTruncated},
                                           FailureCase{"body_above_64_mib", FaultKind::kHuge}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing answers on the port. The returned cookies still come out as the sent ones ("a=1" in,
// "a=1" out), the cookies passed in stay as they were, and the sixth argument still receives the
// header lines that would have gone out.
TEST(FailedRequestNoServer, ClosedPortLeavesOutParametersAsSpecified) {
    Text returned = "stale", response = "stale", headers;
    int status = 99;
    Text cookies = "a=1";
    const Bytes body =
        http_request("http://127.0.0.1:" + std::to_string(testsupport::closed_port()) + "/", 0, {},
                     &cookies, &returned, &headers, &response, &status);
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(response, "");
    EXPECT_EQ(returned, "a=1");  // merging ran over the sent cookies
    EXPECT_EQ(cookies, "a=1");
    EXPECT_NE(headers.find("Accept: */*"), Text::npos);
}

// The five-second bound leaves room for the one-second time-out plus the interval between
// libcurl's checks of a quiet transfer.
TEST_F(OnTheWire, StalledServerEndsWithinTheTimeout) {
    site_.set_fault_for_all({FaultKind::kStall, 0});
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = get("/s.jsp?keyword=X&pageNum=1", 1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.body.empty());
    // The receive time-out is 1 s; libcurl checks a quiet transfer about once a second.
    EXPECT_LT(took, std::chrono::seconds(5));
}

// Only the line with the bare LF is dropped: the request still goes out with X-Ok, and neither
// X-Bad nor a separate Injected line reaches the site.
TEST_F(OnTheWire, UnsafeHeaderTextIsRefusedNotSent) {
    // The value "a\nInjected:yes" reaches the request object with its LF.
    Text headers = "X-Ok: 1\r\nX-Bad: a\nInjected:yes";
    http_request(url("/echo"), 0, {}, nullptr, nullptr, &headers, nullptr, nullptr, {}, {}, {}, {},
                 {}, {}, {}, {}, {}, false);
    ASSERT_EQ(site_.requests().size(), 1u);
    EXPECT_EQ(site_.requests()[0].header("X-Ok"), "1");
    EXPECT_FALSE(site_.requests()[0].has_header("X-Bad"));
    EXPECT_FALSE(site_.requests()[0].has_header("Injected"));
}

// A URL with a line break is refused before anything is sent, so the site records no request at
// all.
TEST_F(OnTheWire, UrlWithALineBreakFailsOpenAndSendsNothing) {
    int status = -1;
    const Bytes body = http_request(url("/s.jsp?keyword=A\nInjected: yes&pageNum=1"), 0, {},
                                    nullptr, nullptr, nullptr, nullptr, &status);
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(site_.requests().empty());
}

// A name under .invalid never resolves, so the 200 and "ok" can only come from the listener acting
// as proxy. The request line must carry the absolute target, and the user and secret (thirteenth
// and fourteenth arguments) must arrive as a Basic Proxy-Authorization line.
TEST(Proxy, CredentialsAndAbsoluteTargetReachTheProxy) {
    testsupport::RawListener proxy;
    int status = 0;
    const Bytes body = http_request("http://standards.invalid/s.jsp?keyword=K&pageNum=1", 0, {},
                                    nullptr, nullptr, nullptr, nullptr, &status, {}, {},
                                    proxy.address(), {}, Text("user"), Text("secret"));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body.str(), "ok");
    ASSERT_EQ(proxy.heads().size(), 1u);
    const std::string head = proxy.heads()[0];
    EXPECT_EQ(head.rfind("GET http://standards.invalid/s.jsp?keyword=K&pageNum=1 HTTP/1.1\r\n", 0),
              0u);
    EXPECT_NE(head.find("\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos);
}

// The high bytes, '%' and '+' reach the request line exactly as given, with no percent-encoding
// added.
TEST(RawTarget, HighBytesGoOnTheWireUnescaped) {
    testsupport::RawListener server;
    http_request("http://" + server.address() + "/s.jsp?keyword=\xCF\xD6%+&pageNum=1", 0);
    ASSERT_EQ(server.heads().size(), 1u);
    EXPECT_EQ(server.heads()[0].rfind("GET /s.jsp?keyword=\xCF\xD6%+&pageNum=1 HTTP/1.1\r\n", 0),
              0u);
}

// A request that is never cut off would block the test for good; past this
// bound the test fails instead. Not a measure of speed.
constexpr auto kHangGuard = std::chrono::seconds(10);

struct TrickleCase {
    const char* name;
    FaultKind fault;
    friend void PrintTo(const TrickleCase& c, std::ostream* os) { *os << c.name; }
};

class Trickle : public ::testing::TestWithParam<TrickleCase> {};

// Each run has its own site so that the declaration order below holds. If wait_for times out, the
// assertion returns, the site is destroyed first and ends the request, and only then does the
// future's destructor wait for the std::async thread.
TEST_P(Trickle, CannotHoldARequest) {
    struct Outcome {
        Bytes body;
        Text response_headers = "unset";
        int status = -1;
    };
    // Declared before the site, so that the site stops first and lets a
    // request that was not cut off end before the future waits for it.
    std::future<Outcome> pending;
    SearchSite site;
    // Bytes come well inside the receive time-out, so the stall check never fires.
    site.set_fault_for_all({GetParam().fault, 200});
    const std::string url = "http://" + site.host() + "/s.jsp?keyword=GBT50001&pageNum=1";
    // url is declared after pending, so it is destroyed before the future's destructor waits. The
    // lambda therefore takes its own copy instead of a reference.
    pending = std::async(std::launch::async, [url] {
        Outcome o;
        o.body = http_request(url, 0, {}, nullptr, nullptr, nullptr, &o.response_headers, &o.status,
                              {}, {}, {}, 1);
        return o;
    });
    ASSERT_EQ(pending.wait_for(kHangGuard), std::future_status::ready)
        << "the request was still running";
    const Outcome o = pending.get();
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.body.empty());
    EXPECT_EQ(o.response_headers, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Trickle,
    ::testing::Values(
        // Ended by the overall limit: no length to judge it by.
        TrickleCase{"chunked", FaultKind::kTrickleChunked},
        // Ended as soon as its head is in: the announced length is above the body cap.
        TrickleCase{"announcing_a_gigabyte", FaultKind::kTrickle}),
    [](const auto& info) { return std::string(info.param.name); });

// The header lines of ours (all but Host) that a request carried.
std::vector<std::pair<std::string, std::string>> our_lines(const search_site::RecordedRequest& r) {
    std::vector<std::pair<std::string, std::string>> ours;
    for (const auto& h : r.headers) {
        if (h.first != "Host") ours.push_back(h);
    }
    return ours;
}

// Three requests in a row, including a repeat of the first target, must reuse one connection and
// still send the same lines each time, with each Referer matching its own target.
TEST_F(OnTheWire, LookupsOneAfterAnotherShareOneConnectionAndSendTheSameLines) {
    const std::vector<std::string> targets = {"/s.jsp?keyword=GBT50001&pageNum=1",
                                              "/s.jsp?keyword=GB50016&pageNum=1",
                                              "/s.jsp?keyword=GBT50001&pageNum=1"};
    for (const std::string& target : targets) {
        EXPECT_EQ(get(target).status, 200);
    }
    EXPECT_EQ(site_.connections(), 1);
    const auto requests = site_.requests();
    ASSERT_EQ(requests.size(), targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(our_lines(requests[i]),
                  (std::vector<std::pair<std::string, std::string>>{
                      {"Accept", "*/*"},
                      {"Referer", url(targets[i])},
                      {"Accept-Language", "zh-cn"},
                      {"User-Agent", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"}}))
            << "request " << i;
    }
}

// Four threads each make ten requests, forty in all. A wrong status, or a body without the
// thread's own number, counts in the shared atomic, so a response delivered to the wrong thread
// shows as a nonzero count.
TEST_F(OnTheWire, RequestsOnSeveralThreadsEachGetTheirOwnPage) {
    constexpr int kThreads = 4;
    constexpr int kEach = 10;
    const std::pair<const char*, const char*> pages[kThreads] = {{"GBT50001", "GB/T 50001-2017"},
                                                                 {"GB50016", "GB 50016-2014"},
                                                                 {"JGJT98", "JGJ/T 98-2010"},
                                                                 {"GB50045", "GB 50045-1995"}};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string target =
                std::string("/s.jsp?keyword=") + pages[t].first + "&pageNum=1";
            for (int i = 0; i < kEach; ++i) {
                int status = 0;
                const Bytes body =
                    http_request(url(target), 0, {}, nullptr, nullptr, nullptr, nullptr, &status);
                if (status != 200 || body.str().find(pages[t].second) == std::string::npos) ++wrong;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(site_.requests().size(), static_cast<std::size_t>(kThreads * kEach));
    // One connection per thread at most, however many requests each made.
    EXPECT_LE(site_.connections(), kThreads);
}

// The site closes an idle connection after 50 ms. After 500 ms the second request must still
// succeed by opening a new connection, which makes two in all.
TEST(KeptConnection, OneTheSiteClosedWhileIdleIsNotUsedAgain) {
    SearchSite::Options options;
    options.keep_alive_ms = 50;
    SearchSite site(options);
    const std::string url = "http://" + site.host() + "/s.jsp?keyword=GBT50001&pageNum=1";
    int status = 0;
    http_request(url, 0, {}, nullptr, nullptr, nullptr, nullptr, &status);
    EXPECT_EQ(status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // well past the site's keep-alive
    status = 0;
    http_request(url, 0, {}, nullptr, nullptr, nullptr, nullptr, &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(site.connections(), 2);
}

class FailureOnAKeptConnection : public OnTheWire,
                                 public ::testing::WithParamInterface<FailureCase> {};

// The first request leaves a kept connection. The fault then hits that connection and must look
// like no answer. After clear_faults the next request must succeed rather than inherit the broken
// connection.
TEST_P(FailureOnAKeptConnection, FailsAsNoAnswerAndTheNextRequestSucceeds) {
    const std::string target = "/s.jsp?keyword=GBT50001&pageNum=1";
    ASSERT_EQ(get(target).status, 200);
    site_.set_fault_for_all({GetParam().fault, 0});
    const Outcome failed = get(target, 2);
    EXPECT_EQ(failed.status, 0);
    EXPECT_TRUE(failed.body.empty());
    EXPECT_EQ(failed.response_headers, "");
    site_.clear_faults();
    const Outcome next = get(target, 2);
    EXPECT_EQ(next.status, 200);
    EXPECT_NE(next.body.str().find("GB/T 50001-2017"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureOnAKeptConnection,
                         ::testing::Values(FailureCase{"reset", FaultKind::kReset},
                                           FailureCase{"truncated_body", FaultKind::kTruncated},
                                           FailureCase{"broken_chunks", FaultKind::kBrokenChunks}),
                         [](const auto& info) { return std::string(info.param.name); });

// kind and bytes form the target "/chunked/N" or "/sized/N". kept says whether the whole body is
// expected back or a failure with status 0.
struct BodySizeCase {
    const char* name;
    const char* kind;  // "chunked" (no length announced) or "sized"
    std::size_t bytes;
    bool kept;
    friend void PrintTo(const BodySizeCase& c, std::ostream* os) { *os << c.name; }
};

class BodySize : public OnTheWire, public ::testing::WithParamInterface<BodySizeCase> {};

// Every byte of the body must be 'x', so a body of the right size with other bytes in it still
// fails.
TEST_P(BodySize, KeptWholeUpToTheCapAndRefusedPastIt) {
    const BodySizeCase& c = GetParam();
    const Outcome o = get("/" + std::string(c.kind) + "/" + std::to_string(c.bytes));
    if (c.kept) {
        EXPECT_EQ(o.status, 200);
        EXPECT_EQ(o.body.size(), c.bytes);
        EXPECT_EQ(o.body.str().find_first_not_of('x'), std::string::npos);
    } else {
        EXPECT_EQ(o.status, 0);
        EXPECT_TRUE(o.body.empty());
    }
}

// The cap is inclusive: exactly kMaxResponseBody is kept whether chunked or announced, and one
// byte more in a chunked body turns the whole response into a failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodySize,
    ::testing::Values(BodySizeCase{"chunked_small", "chunked", 5000, true},
                      BodySizeCase{"chunked_at_the_cap", "chunked", kMaxResponseBody, true},
                      BodySizeCase{"chunked_one_byte_past", "chunked", kMaxResponseBody + 1, false},
                      BodySizeCase{"announced_at_the_cap", "sized", kMaxResponseBody, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
