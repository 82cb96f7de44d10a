// The stand-in site's rate limit: the token bucket on a fake clock, its option,
// and the answers a rate-limited site gives.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "http/request.h"
#include "lookup/extract.h"
#include "text/gbk.h"
#include "text/text.h"
#include "tools/search_site/search_site.h"

using namespace search_site;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

constexpr int kServed = 0;

struct Take {
    int at_ms;        // since the bucket was made
    int retry_after;  // kServed, or the Retry-After seconds of the refusal
};

struct BucketCase {
    const char* name;
    RateLimit limit;
    std::vector<Take> takes;
    friend void PrintTo(const BucketCase& c, std::ostream* os) { *os << c.name; }
};

class Bucket : public ::testing::TestWithParam<BucketCase> {};

TEST_P(Bucket, ServesTheBurstThenRefusesForTheBlock) {
    const BucketCase& c = GetParam();
    const steady_clock::time_point start{};
    TokenBucket bucket(c.limit, start);
    for (std::size_t i = 0; i < c.takes.size(); ++i) {
        EXPECT_EQ(bucket.take(start + milliseconds(c.takes[i].at_ms)), c.takes[i].retry_after)
            << "search " << i << " at " << c.takes[i].at_ms << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Bucket,
    ::testing::Values(
        // The block is not lengthened by the searches refused during it, and
        // Retry-After counts down in whole seconds, rounded up.
        BucketCase{"burst_then_block_counting_down",
                   {1, 3, 5},
                   {{0, kServed},
                    {0, kServed},
                    {0, kServed},
                    {0, 5},
                    {2000, 3},
                    {4500, 1},
                    {5000, kServed},
                    {5000, kServed}}},
        // Tokens come in at the rate during the block too, up to the burst.
        BucketCase{
            "refills_during_the_block_up_to_the_burst",
            {1, 2, 1},
            {{0, kServed}, {0, kServed}, {0, 1}, {60000, kServed}, {60000, kServed}, {60000, 1}}},
        // One search every 2 s; without a block the refusal says when the next token is in.
        BucketCase{"fractional_rate_without_a_block",
                   {0.5, 1, 0},
                   {{0, kServed}, {0, 2}, {1000, 1}, {1900, 1}, {2000, kServed}}},
        BucketCase{"off", {}, {{0, kServed}, {0, kServed}, {0, kServed}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpecCase {
    const char* name;
    const char* spec;
    bool valid;
    RateLimit expected;
    friend void PrintTo(const SpecCase& c, std::ostream* os) { *os << c.name; }
};

class RateLimitSpec : public ::testing::TestWithParam<SpecCase> {};

TEST_P(RateLimitSpec, Parses) {
    const SpecCase& c = GetParam();
    RateLimit r{99, 99, 99, 99};
    std::string error;
    EXPECT_EQ(parse_rate_limit(c.spec, r, error), c.valid) << error;
    if (c.valid) {
        EXPECT_EQ(r.rate, c.expected.rate);
        EXPECT_EQ(r.burst, c.expected.burst);
        EXPECT_EQ(r.block_s, c.expected.block_s);
        EXPECT_EQ(r.status, 429);
    } else {
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(r.rate, 99);  // left as it was
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RateLimitSpec,
                         ::testing::Values(SpecCase{"whole", "2:5:5", true, {2, 5, 5}},
                                           SpecCase{"fraction", "0.5:3:30", true, {0.5, 3, 30}},
                                           SpecCase{"no_block", "1:1:0", true, {1, 1, 0}},
                                           SpecCase{"rate_zero", "0:5:5", false, {}},
                                           SpecCase{"rate_negative", "-1:5:5", false, {}},
                                           SpecCase{"rate_nan", "nan:5:5", false, {}},
                                           SpecCase{"rate_inf", "inf:5:5", false, {}},
                                           SpecCase{"burst_zero", "2:0:5", false, {}},
                                           SpecCase{"burst_fraction", "2:1.5:5", false, {}},
                                           SpecCase{"block_negative", "2:5:-1", false, {}},
                                           SpecCase{"two_parts", "2:5", false, {}},
                                           SpecCase{"four_parts", "2:5:5:1", false, {}},
                                           SpecCase{"trailing_text", "2x:5:5", false, {}},
                                           SpecCase{"empty_part", "2::5", false, {}},
                                           SpecCase{"empty", "", false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Answer {
    int status = -1;
    std::string retry_after = "(none)";
    bool current_row = false;
};

Answer search(const SearchSite& site) {
    Answer a;
    text::Text headers;
    const http::Bytes body =
        http::http_request("http://" + site.host() + "/s.jsp?keyword=GBT50001&pageNum=1", 0, {},
                           nullptr, nullptr, nullptr, &headers, &a.status);
    a.current_row = lookup::extract_current_row(text::bytes_to_text(body)).status == GBK("现行");
    for (const text::Text& line : text::split_text(headers, "\r\n")) {
        if (line.rfind("Retry-After: ", 0) == 0) a.retry_after = line.substr(13);
    }
    return a;
}

std::string get(const SearchSite& site, const std::string& path) {
    return text::bytes_to_text(http::http_request("http://" + site.host() + path, 0, {}, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr));
}

TEST(RateLimitedSite, RefusesWithRetryAfterAndNoRowAndCountsBoth) {
    std::atomic<long long> fake_ms{0};
    SearchSite::Options options;
    options.rate_limit = {2, 3, 5};
    options.now = [&] { return steady_clock::time_point{} + milliseconds(fake_ms.load()); };
    SearchSite site(options);
    for (int i = 0; i < 3; ++i) {
        const Answer a = search(site);
        EXPECT_EQ(a.status, 200) << "search " << i;
        EXPECT_TRUE(a.current_row) << "search " << i;
    }
    Answer a = search(site);
    EXPECT_EQ(a.status, 429);
    EXPECT_EQ(a.retry_after, "5");
    EXPECT_FALSE(a.current_row);
    fake_ms = 2000;
    EXPECT_EQ(search(site).retry_after, "3");
    EXPECT_EQ(get(site, "/echo").substr(0, 3), "GET");  // only searches meet the limit
    fake_ms = 5000;
    a = search(site);
    EXPECT_EQ(a.status, 200);
    EXPECT_TRUE(a.current_row);
    EXPECT_EQ(site.search_counts().served, 4);
    EXPECT_EQ(site.search_counts().refused, 2);
    EXPECT_EQ(get(site, "/counts"), "served 4\nrefused 2\n");
}

TEST(RateLimitedSite, ThrottleRefusalsAreCountedAndTakeNoToken) {
    SearchSite site;
    site.set_throttle({2, 1, 503, 1});
    site.set_rate_limit({0.001, 1, 60});
    EXPECT_EQ(search(site).status, 503);
    EXPECT_EQ(search(site).status, 200);  // the bucket's one token
    EXPECT_EQ(search(site).status, 503);
    EXPECT_EQ(search(site).status, 429);
    EXPECT_EQ(site.search_counts().served, 1);
    EXPECT_EQ(site.search_counts().refused, 3);
}

// On the real clock, with a block of one second: the site keeps its word.
TEST(RateLimitedSite, ServesAgainOnTheRealClockOnceTheBlockIsOver) {
    SearchSite site;
    site.set_rate_limit({1, 1, 1});
    EXPECT_EQ(search(site).status, 200);
    const Answer refused = search(site);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.retry_after, "1");
    std::this_thread::sleep_for(milliseconds(1100));
    EXPECT_EQ(search(site).status, 200);
}

}  // namespace
