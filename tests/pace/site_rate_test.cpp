// The site's spacing worked out from a stretch: answers taken from a token
// bucket of known rate and burst, searched at a given spacing until it refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pace/site_rate.h"

using namespace pace;
using std::chrono::milliseconds;

namespace {

struct Bucket {
    double rate;  // searches a second
    int burst;
};

// Searches `bucket` from full, the i-th `spacing(i)` after the one before,
// until it refuses one; the answers and that refusal make the stretch.
template <typename Spacing>
Stretch searched_until_refused(Bucket bucket, Spacing spacing) {
    Stretch s;
    s.start = std::chrono::steady_clock::time_point(std::chrono::hours(1));
    double tokens = bucket.burst;
    auto at = s.start;
    for (int i = 0;; ++i) {
        const milliseconds gap = i == 0 ? milliseconds(0) : spacing(i);
        at += gap;
        tokens = std::min<double>(
            bucket.burst, tokens + bucket.rate * std::chrono::duration<double>(gap).count());
        if (tokens < 1) {
            s.refused = at;
            return s;
        }
        tokens -= 1;
        s.answers.push_back(at);
    }
}

struct RateCase {
    const char* name;
    Bucket bucket;
    std::vector<long long> spacings_ms;  // the last repeats
    // The least share of the site's spacing found: a short stretch tells less.
    double at_least = 0.9;
    friend void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }
};

class SiteRate : public ::testing::TestWithParam<RateCase> {};

// The two bounds hold the site's own spacing between them, and close to it.
TEST_P(SiteRate, BracketsTheSitesSpacingFromWhereItRanDry) {
    const RateCase& c = GetParam();
    const Stretch s = searched_until_refused(c.bucket, [&](int i) {
        return milliseconds(c.spacings_ms[std::min<std::size_t>(i, c.spacings_ms.size() - 1)]);
    });
    const auto found = site_interval(s, c.bucket.burst);
    ASSERT_TRUE(found.has_value());
    const double site_ms = 1000.0 / c.bucket.rate;
    EXPECT_LE(static_cast<double>(found->shortest.count()), site_ms + 1);
    EXPECT_GE(static_cast<double>(found->shortest.count()), site_ms * c.at_least);
    EXPECT_GE(static_cast<double>(found->longest.count()), site_ms);
    EXPECT_LE(static_cast<double>(found->longest.count()), site_ms / c.at_least);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteRate,
    ::testing::Values(RateCase{"a_little_faster_than_the_site", {2, 5}, {450}},
                      // Dry within half a second: few answers, so only a rough bound.
                      RateCase{"much_faster_than_the_site", {2, 5}, {100}, 0.5},
                      RateCase{"a_slow_site", {0.5, 3}, {1500}},
                      // Slower than the site first: the bucket stays full meanwhile, so the
                      // answers over the whole stretch understate the rate.
                      RateCase{"slower_than_the_site_before_running_dry",
                               {2, 5},
                               {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 400}},
                      RateCase{
                          "speeding_up_by_an_eighth_an_answer",
                          {2, 5},
                          {1000, 875, 766, 670, 586, 513, 449, 393, 344, 301, 263, 230, 201, 176}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SiteRate, SaysNothingWhenTheStretchCannotHaveDrainedTheBurst) {
    const auto start = std::chrono::steady_clock::time_point(std::chrono::hours(1));
    const Stretch few{start, {start, start + milliseconds(10)}, start + milliseconds(20)};
    EXPECT_FALSE(site_interval(few, 5).has_value());
    const Stretch no_time{start, {start, start, start}, start};
    EXPECT_FALSE(site_interval(no_time, 1).has_value());
}

}  // namespace
