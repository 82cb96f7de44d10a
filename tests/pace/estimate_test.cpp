// The time left a batch shows, counting the pace.
#include <gtest/gtest.h>

#include "pace/estimate.h"

using namespace pace;
using std::chrono::milliseconds;

namespace {

// One estimate's inputs and result: the seconds left of a pause (0 for none), the spacing between
// searches, the rows still to search, the time one search takes, and the expected total in
// milliseconds.
struct EstimateCase {
    const char* name;
    int seconds_left;
    long long interval_ms;
    std::size_t rows_left;
    long long per_search_ms;
    long long expected_ms;
    friend void PrintTo(const EstimateCase& c, std::ostream* os) { *os << c.name; }
};

class Estimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(Estimate, CountsTheWaitTheSpacingAndTheSearches) {
    const EstimateCase& c = GetParam();
    PaceSnapshot s;
    // waiting follows from seconds_left, so no case can set a pause that has no time left.
    s.waiting = c.seconds_left > 0;
    s.seconds_left = c.seconds_left;
    s.interval = milliseconds(c.interval_ms);
    EXPECT_EQ(estimate_time_left(s, c.rows_left, milliseconds(c.per_search_ms)).count(),
              c.expected_ms);
}

// A 12 s pause, 9 gaps of 1000 ms between 10 rows and the last search's 200 ms give 21200. With no
// spacing, 10 × 200 = 2000. When a search (800 ms) outlasts the spacing (500 ms), 3 × 800 = 2400.
// With no rows left the total is 0, pause or not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Estimate,
    ::testing::Values(EstimateCase{"nothing_left", 12, 1000, 0, 200, 0},
                      EstimateCase{"back_to_back", 0, 0, 10, 200, 2000},
                      EstimateCase{"spaced_after_a_pause", 12, 1000, 10, 200, 12000 + 9000 + 200},
                      EstimateCase{"searches_slower_than_the_spacing", 0, 500, 3, 800, 2400}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
