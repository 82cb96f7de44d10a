// The pace on a fake clock: how it slows, speeds up, pauses everyone, gives up
// and stops, and what it tells the row a refusal was for.
#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <thread>
#include <vector>

#include "pace/pace.h"

using namespace pace;
using std::chrono::milliseconds;

namespace {

// A clock that moves only when a wait moves it; every wait is recorded.
class FakeTime {
  public:
    std::chrono::steady_clock::time_point now() const {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void advance(milliseconds d) {
        std::lock_guard lock(mutex_);
        now_ += d;
    }
    Clock clock() {
        return [this] { return now(); };
    }
    // Passes the time asked, as a wait that nobody stops.
    Sleep sleep() {
        return [this](milliseconds d) {
            record(d);
            advance(d);
            return true;
        };
    }
    void record(milliseconds d) {
        std::lock_guard lock(mutex_);
        slices_.push_back(d);
    }
    std::vector<milliseconds> take_slices() {
        std::lock_guard lock(mutex_);
        return std::exchange(slices_, {});
    }

  private:
    mutable std::mutex mutex_;
    // Not the clock's zero, so a time never set cannot pass for a real one.
    std::chrono::steady_clock::time_point now_{std::chrono::hours(1000)};
    std::vector<milliseconds> slices_;
};

milliseconds total(const std::vector<milliseconds>& slices) {
    milliseconds sum{0};
    for (const milliseconds s : slices)
        sum += s;
    return sum;
}

enum class Op { kTurn, kSearching, kAnswer, kRefuse, kCannotConnect, kNoReply, kInterval };

// One step of a batch: a turn and how long it waited, the time a search
// took, an answer, a refusal and what it meant for the row, or the interval
// expected at that point.
struct Step {
    Op op;
    long long ms = 0;  // kTurn: the wait; kSearching: the search's time; kInterval: the interval
    long long retry_after = -1;
    bool counts = false;
    bool gave_up = false;
    const char* keyword = "";  // kNoReply
    bool site_wide = false;    // kNoReply
};

Step turn(long long waited_ms) {
    return {Op::kTurn, waited_ms};
}
Step searching(long long ms) {
    return {Op::kSearching, ms};
}
Step answer() {
    return {Op::kAnswer};
}
Step refuse(long long retry_after, bool counts = false, bool gave_up = false) {
    return {Op::kRefuse, 0, retry_after, counts, gave_up};
}
Step no_connection(bool gave_up = false) {
    return {Op::kCannotConnect, 0, -1, gave_up, gave_up};
}
// A search for `keyword` without a reply: the site's silence when `site_wide`.
Step silent(const char* keyword, bool site_wide, bool counts, bool gave_up = false) {
    return {Op::kNoReply, 0, -1, counts, gave_up, keyword, site_wide};
}
Step interval(long long ms) {
    return {Op::kInterval, ms};
}

// The refusals that take the pace from full speed to its slowest: each turn
// waits the spacing the refusal before it set, and none counts against the row.
std::vector<Step> down_to_slowest() {
    std::vector<Step> steps;
    for (const long long waited : {0, 1000, 2000, 4000, 8000, 16000, 32000}) {
        steps.push_back(turn(waited));
        steps.push_back(refuse(-1));
    }
    steps.push_back(interval(60000));
    return steps;
}

std::vector<Step> answers(int n) {
    return std::vector<Step>(static_cast<std::size_t>(n), answer());
}

std::vector<Step> join(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct PaceCase {
    const char* name;
    std::vector<Step> steps;
    GiveUpReason gave_up = GiveUpReason::kNone;
    friend void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }
};

class PaceSteps : public ::testing::TestWithParam<PaceCase> {};

TEST_P(PaceSteps, WaitsAndJudgesRefusalsAsTheSiteAnswered) {
    const PaceCase& c = GetParam();
    FakeTime time;
    Pace pace(PaceOptions{time.clock()});
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        switch (s.op) {
            case Op::kTurn: {
                EXPECT_TRUE(pace.wait_turn(time.sleep())) << "step " << i;
                const std::vector<milliseconds> slices = time.take_slices();
                EXPECT_EQ(total(slices).count(), s.ms) << "step " << i;
                for (const milliseconds slice : slices)
                    EXPECT_LE(slice, kWaitSlice) << "step " << i;
                break;
            }
            case Op::kSearching:
                time.advance(milliseconds(s.ms));
                break;
            case Op::kAnswer:
                pace.answered();
                break;
            case Op::kRefuse: {
                const Refusal r = pace.refused(s.retry_after);
                EXPECT_EQ(r.counts_against_row, s.counts) << "step " << i;
                EXPECT_EQ(r.gave_up, s.gave_up) << "step " << i;
                break;
            }
            case Op::kCannotConnect: {
                const Refusal r = pace.cannot_connect();
                EXPECT_EQ(r.counts_against_row, s.counts) << "step " << i;
                EXPECT_EQ(r.gave_up, s.gave_up) << "step " << i;
                break;
            }
            case Op::kNoReply: {
                const Silence r = pace.no_reply(s.keyword);
                EXPECT_EQ(r.site_wide, s.site_wide) << "step " << i;
                EXPECT_EQ(r.counts_against_row, s.counts) << "step " << i;
                EXPECT_EQ(r.gave_up, s.gave_up) << "step " << i;
                break;
            }
            case Op::kInterval:
                EXPECT_EQ(pace.snapshot().interval.count(), s.ms) << "step " << i;
                break;
        }
    }
    EXPECT_EQ(pace.snapshot().gave_up, c.gave_up);
    if (c.gave_up != GiveUpReason::kNone) {
        EXPECT_FALSE(pace.wait_turn(time.sleep()));
        EXPECT_TRUE(time.take_slices().empty());  // no more waiting once it gave up
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaceSteps,
    ::testing::Values(
        PaceCase{"no_spacing_while_nothing_was_refused",
                 {turn(0), answer(), turn(0), answer(), turn(0), interval(0)}},
        PaceCase{"slows_at_once_on_each_refusal",
                 {turn(0), refuse(-1), interval(1000), turn(1000), refuse(-1), interval(2000),
                  turn(2000)}},
        // The site named its wait: after it the batch goes on as fast as before.
        PaceCase{"a_named_wait_is_believed",
                 {turn(0), refuse(12), interval(0), turn(12000), answer(), turn(0), answer(),
                  turn(0), searching(12000), refuse(1), turn(1000), interval(0)}},
        // Refused again within as long again of the wait's end: the wait was
        // not all the site wanted.
        PaceCase{"refused_again_soon_after_a_named_wait_slows",
                 {turn(0), refuse(1), turn(1000), searching(500), refuse(1), interval(1000),
                  turn(1000), answer(), turn(875), searching(3000), refuse(1), interval(875)}},
        // Answered back to back, then refused: the burst is spent, and the
        // same pace after the wait would spend it again.
        PaceCase{
            "a_named_wait_after_a_spent_burst_slows",
            {turn(0), answer(), turn(0), answer(), turn(0), refuse(5), interval(1000), turn(5000)}},
        PaceCase{"retry_after_zero_still_waits_a_second", {turn(0), refuse(0), turn(1000)}},
        // "Retry-After: 0" names a wait all the same: the pace is not slowed.
        PaceCase{"retry_after_zero_is_a_named_wait",
                 {turn(0), refuse(0), interval(0), turn(1000), answer(), turn(0)}},
        // The spacing runs from the start of a search, the least wait from its refusal.
        PaceCase{"retry_after_zero_waits_a_second_after_a_slow_refusal",
                 {turn(0), searching(900), refuse(0), turn(1000)}},
        // Two searches refused at once: the second does not cut the first's pause short.
        PaceCase{"a_later_refusal_does_not_shorten_a_pause",
                 {turn(0), refuse(30), refuse(-1), turn(30000)}},
        // After one answer the spacing has come down by an eighth, not back to nothing.
        PaceCase{"speeds_up_slowly_while_answers_come",
                 join(down_to_slowest(), {answer(), interval(52500), answer(), interval(45938),
                                          answer(), interval(40196)})},
        // 1 s less an eighth an answer falls under a tenth of a second after 18.
        PaceCase{"back_to_no_spacing_once_the_spacing_is_small",
                 join(join({turn(0), refuse(-1), turn(1000), answer(), interval(875)}, answers(16)),
                      {interval(106), answer(), interval(0), turn(0)})},
        PaceCase{
            "never_slower_than_one_search_a_minute",
            join(down_to_slowest(), {turn(60000), refuse(-1, true), interval(60000), turn(60000)})},
        PaceCase{"counts_against_the_row_only_at_the_slowest_pace",
                 join(down_to_slowest(),
                      {turn(60000), refuse(-1, true), answer(), turn(52500), refuse(-1, false)})},
        PaceCase{
            "gives_up_after_refusals_in_a_row_at_the_slowest_pace",
            join(down_to_slowest(), {turn(60000), refuse(-1, true), turn(60000), refuse(-1, true),
                                     turn(60000), refuse(-1, true), turn(60000), refuse(-1, true),
                                     turn(60000), refuse(-1, true, true)}),
            GiveUpReason::kRefusedAtSlowest},
        PaceCase{"an_answer_starts_the_count_at_the_slowest_pace_afresh",
                 join(down_to_slowest(),
                      {turn(60000), refuse(-1, true), turn(60000), refuse(-1, true), turn(60000),
                       refuse(-1, true), turn(60000), refuse(-1, true), answer(), turn(52500),
                       refuse(-1, false), turn(60000), refuse(-1, true)})},
        PaceCase{"gives_up_at_once_when_the_site_asks_to_wait_past_the_bound",
                 {turn(0), refuse(3600, true, true)},
                 GiveUpReason::kWaitTooLong},
        PaceCase{"a_wait_of_a_quarter_of_an_hour_is_waited", {turn(0), refuse(900), turn(900000)}},
        // Confirmed in some seven seconds: 1 s, 2 s, 4 s between the tries.
        PaceCase{"gives_up_on_a_site_that_cannot_be_reached",
                 {turn(0), no_connection(), turn(1000), no_connection(), turn(2000),
                  no_connection(), turn(4000), no_connection(true)},
                 GiveUpReason::kUnreachable},
        // Searches sent before a pause fail together: one try of the site.
        PaceCase{"failures_sent_together_are_one_try",
                 {turn(0), turn(0), no_connection(), no_connection(), turn(1000), no_connection(),
                  turn(2000), interval(0)}},
        PaceCase{"an_answer_ends_the_doubt",
                 {turn(0), no_connection(), turn(1000), no_connection(), turn(2000), answer(),
                  no_connection(), turn(1000), no_connection(), turn(2000), no_connection(),
                  turn(4000)}},
        // One keyword without a reply is that keyword's; two are the site's.
        PaceCase{"silence_of_one_keyword_is_its_own",
                 {turn(0), silent("A", false, true), turn(0), silent("A", false, true), turn(0),
                  interval(0), answer(), silent("B", false, true), turn(0)}},
        PaceCase{
            "silence_across_keywords_slows_and_ends_the_batch",
            {turn(0), turn(0), silent("A", false, true), silent("B", true, false), interval(1000),
             turn(1000), silent("A", true, false), turn(2000), silent("B", true, true, true)},
            GiveUpReason::kSilent},
        // Refused every two minutes: after the eighth refusal the next turn
        // would come more than a quarter of an hour after the first, long
        // before the count at the slowest pace is reached.
        PaceCase{"gives_up_after_a_quarter_of_an_hour_without_an_answer",
                 {turn(0), refuse(120), turn(120000), refuse(120), turn(120000), refuse(120),
                  turn(120000), refuse(120), turn(120000), refuse(120), turn(120000), refuse(120),
                  turn(120000), refuse(120), turn(120000), refuse(120, true, true)},
                 GiveUpReason::kNoAnswer}),
    [](const auto& info) { return std::string(info.param.name); });

// A search already waiting when another is refused with Retry-After waits
// out the new pause too: the pause holds the whole batch.
TEST(PaceAcrossThreads, RetryAfterPausesASearchAlreadyWaiting) {
    FakeTime time;
    Pace pace(PaceOptions{time.clock()});
    ASSERT_TRUE(pace.wait_turn(time.sleep()));
    pace.refused(-1);  // the next turn is a second away

    std::promise<void> in_first_wait, pause_set;
    std::shared_future<void> pause_set_f = pause_set.get_future().share();
    bool first = true;
    const Sleep sleep = [&](milliseconds d) {
        if (std::exchange(first, false)) {
            in_first_wait.set_value();
            pause_set_f.wait();
        }
        time.record(d);
        time.advance(d);
        return true;
    };
    std::future<bool> waiter =
        std::async(std::launch::async, [&] { return pace.wait_turn(sleep); });
    in_first_wait.get_future().wait();

    pace.refused(30);
    const PaceSnapshot during = pace.snapshot();
    EXPECT_TRUE(during.waiting);
    EXPECT_EQ(during.seconds_left, 30);
    // That search was made before the first refusal's pause: the pace was
    // judged on it already and slows no further.
    EXPECT_EQ(during.interval, milliseconds(1000));
    pause_set.set_value();

    EXPECT_TRUE(waiter.get());
    EXPECT_EQ(total(time.take_slices()), milliseconds(30000));
    EXPECT_FALSE(pace.snapshot().waiting);
}

TEST(PaceStop, AStopDuringAPauseEndsTheWaitWithinASecond) {
    FakeTime time;
    Pace pace(PaceOptions{time.clock()});
    ASSERT_TRUE(pace.wait_turn(time.sleep()));
    pace.refused(600);
    int calls = 0;
    const Sleep stopped_on_third = [&](milliseconds d) {
        time.record(d);
        time.advance(d);
        return ++calls < 3;
    };
    EXPECT_FALSE(pace.wait_turn(stopped_on_third));
    const std::vector<milliseconds> slices = time.take_slices();
    ASSERT_EQ(slices.size(), 3u);  // it asked no further once told to stop
    for (const milliseconds slice : slices)
        EXPECT_LE(slice, kWaitSlice);
    // A stop is the batch's, not the site's: the pause goes on and nobody gave up.
    EXPECT_EQ(pace.snapshot().gave_up, GiveUpReason::kNone);
    EXPECT_TRUE(pace.wait_turn(time.sleep()));
    EXPECT_EQ(total(time.take_slices()), milliseconds(597000));
}

TEST(PaceSnapshot, ShowsAPauseTheSiteAskedForUntilItIsOver) {
    FakeTime time;
    Pace pace(PaceOptions{time.clock()});
    EXPECT_FALSE(pace.snapshot().waiting);
    pace.refused(12);
    PaceSnapshot s = pace.snapshot();
    EXPECT_TRUE(s.waiting);  // even between searches: the batch is held back
    EXPECT_EQ(s.seconds_left, 12);
    EXPECT_FALSE(s.at_slowest);
    time.advance(milliseconds(11500));
    EXPECT_EQ(pace.snapshot().seconds_left, 1);  // rounded up, never 0 while waiting
    time.advance(milliseconds(500));
    s = pace.snapshot();
    EXPECT_FALSE(s.waiting);
    EXPECT_EQ(s.seconds_left, 0);
}

}  // namespace

namespace {

// A site metering searches with a token bucket: `rate` a second, a burst of
// `burst`, and once it refuses, every search refused for `block_s` seconds,
// Retry-After saying how much of the block is left.
struct BucketSite {
    double rate;
    int burst;
    int block_s;
};

struct SiteCase {
    const char* name;
    BucketSite site;
    int rows;
    // At most: one to find the site's rate, one more once the pace closes in on it.
    int refusals_after_the_burst;
    friend void PrintTo(const SiteCase& c, std::ostream* os) { *os << c.name; }
};

class PaceAgainstASite : public ::testing::TestWithParam<SiteCase> {};

// One search at a time, each taking a little, every row asked until answered.
TEST_P(PaceAgainstASite, SettlesAtTheSitesRateAndIsSeldomRefused) {
    const SiteCase& c = GetParam();
    FakeTime time;
    Pace pace(PaceOptions{time.clock()});
    double tokens = c.site.burst;
    auto refilled = time.now();
    auto blocked_until = time.now();
    int refusals = 0;
    int refusals_at_the_burst = -1;
    const auto started = time.now();
    for (int answered = 0; answered < c.rows;) {
        ASSERT_TRUE(pace.wait_turn(time.sleep()));
        time.take_slices();
        const auto at = time.now();
        tokens = std::min<double>(
            c.site.burst,
            tokens + c.site.rate * std::chrono::duration<double>(at - refilled).count());
        refilled = at;
        time.advance(milliseconds(20));
        if (at < blocked_until) {
            ++refusals;
            pace.refused(static_cast<int>(
                std::chrono::ceil<std::chrono::seconds>(blocked_until - at).count()));
        } else if (tokens < 1) {
            ++refusals;
            if (refusals_at_the_burst < 0) refusals_at_the_burst = refusals;
            blocked_until = at + std::chrono::seconds(c.site.block_s);
            pace.refused(c.site.block_s);
        } else {
            tokens -= 1;
            ++answered;
            pace.answered();
        }
    }
    EXPECT_LE(refusals - refusals_at_the_burst, c.refusals_after_the_burst);
    const double site_ms = 1000.0 / c.site.rate;
    const auto settled = static_cast<double>(pace.snapshot().interval.count());
    // Closing in on the shortest spacing the last refusal allows may end a little under the site's.
    EXPECT_GE(settled, site_ms * 0.95);
    EXPECT_LE(settled, site_ms * 1.1);
    const double floor_s = (c.rows - c.site.burst) / c.site.rate;
    const double took_s = std::chrono::duration<double>(time.now() - started).count();
    EXPECT_LE(took_s, floor_s * 1.2) << "the site's floor is " << floor_s << " s";
}

INSTANTIATE_TEST_SUITE_P(Cases, PaceAgainstASite,
                         ::testing::Values(SiteCase{"two_a_second", {2, 5, 5}, 200, 2},
                                           SiteCase{"one_every_two_seconds", {0.5, 3, 30}, 200, 2},
                                           SiteCase{"ten_a_second", {10, 20, 2}, 1000, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A site that refuses by count: of every `every` searches the first `refused`
// get Retry-After: 1, however far apart they come. Slowing down would not
// lower that share, so the pace keeps its speed and waits only the pauses the
// site asks for; a refusal without a named wait still slows it.
struct CountCase {
    const char* name;
    int every;
    int refused;
    // Searches in flight: each search's reply comes once the next is sent.
    int in_flight;
    // The time taken, at most, over the floor: telling the count costs the
    // few cycles the pace slows for before two alike show it.
    double over_floor;
    bool unnamed_at_the_end;  // one refusal without Retry-After after the rows
    long long interval_after;
    friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
};

class PaceAgainstACount : public ::testing::TestWithParam<CountCase> {};

TEST_P(PaceAgainstACount, KeepsTheSpeedAndWaitsOnlyThePausesAsked) {
    const CountCase& c = GetParam();
    FakeTime time;
    Pace pace(PaceOptions{time.clock()});
    const auto started = time.now();
    int searches = 0;
    constexpr int kRows = 100;
    std::deque<bool> refused_in_flight;
    for (int answered = 0; answered < kRows;) {
        ASSERT_TRUE(pace.wait_turn(time.sleep()));
        time.advance(milliseconds(20));
        refused_in_flight.push_back(searches++ % c.every < c.refused);
        if (static_cast<int>(refused_in_flight.size()) < c.in_flight) continue;
        const bool refused = refused_in_flight.front();
        refused_in_flight.pop_front();
        if (refused) {
            EXPECT_FALSE(pace.refused(1).gave_up);
        } else {
            pace.answered();
            ++answered;
        }
    }
    // Each search's own time and the second each refusal asks, a few slower
    // cycles while the pace tells the count, no more (slowing down at each
    // cycle took five and a half times the floor).
    const double floor_s = searches * 0.02 + (searches - kRows);
    const double took_s = std::chrono::duration<double>(time.now() - started).count();
    EXPECT_LE(took_s, floor_s * c.over_floor) << "the floor is " << floor_s << " s";
    if (c.unnamed_at_the_end) {
        ASSERT_TRUE(pace.wait_turn(time.sleep()));
        pace.refused(-1);
    }
    EXPECT_EQ(pace.snapshot().interval, milliseconds(c.interval_after));
}

INSTANTIATE_TEST_SUITE_P(Cases, PaceAgainstACount,
                         ::testing::Values(CountCase{"two_of_six", 6, 2, 1, 1.8, false, 0},
                                           CountCase{"one_of_four", 4, 1, 1, 1.8, false, 0},
                                           CountCase{"two_in_flight", 6, 2, 2, 1.8, false, 0},
                                           CountCase{"then_unnamed", 6, 2, 1, 1.8, true, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A site that has sent nothing back is told by one request that waited
// kSilentSite, at any speed; a failure that came at once, or a site that
// answered before, is not enough. Detail pages keep quiet apart from the
// searches: given up alone, and an answered search does not clear them.
TEST(PaceSilence, ToldByOneLongWaitForASiteThatNeverReplied) {
    using pace::Channel;
    const milliseconds just_short = pace::kSilentSite - milliseconds(1);
    const struct {
        const char* name;
        bool answered_before;  // a search answered first
        milliseconds waited;
        bool gave_up;
    } cases[] = {
        {"waited_the_bound", false, pace::kSilentSite, true},
        {"waited_just_short", false, just_short, false},
        {"failed_at_once", false, milliseconds(0), false},
        {"answered_before", true, pace::kSilentSite * 2, false},
    };
    for (const auto& c : cases) {
        FakeTime time;
        Pace pace(PaceOptions{time.clock()});
        ASSERT_TRUE(pace.wait_turn(time.sleep()));
        if (c.answered_before) pace.answered();
        const Pace::TimePoint sent = pace.clock();
        time.advance(c.waited);
        const pace::Silence s = pace.no_reply("GB50016", Channel::kSearch, sent);
        EXPECT_EQ(s.gave_up, c.gave_up) << c.name;
        EXPECT_EQ(pace.snapshot().gave_up == GiveUpReason::kSilent, c.gave_up) << c.name;
    }
    // A connection that waited as long is the same silence, told as unreachable.
    FakeTime time;
    Pace pace(PaceOptions{time.clock()});
    const Pace::TimePoint sent = pace.clock();
    time.advance(pace::kSilentSite);
    EXPECT_TRUE(pace.cannot_connect(Channel::kSearch, sent).gave_up);
    EXPECT_EQ(pace.snapshot().gave_up, GiveUpReason::kUnreachable);
}

TEST(PaceSilence, DetailPagesAreGivenUpAlone) {
    using pace::Channel;
    FakeTime time;
    Pace pace(PaceOptions{time.clock()});
    pace.answered(Channel::kSearch);
    const Pace::TimePoint sent = pace.clock();
    time.advance(pace::kSilentSite);
    const pace::Silence s = pace.no_reply("/detail/1.html", Channel::kDetail, sent);
    EXPECT_TRUE(s.channel_silent);
    EXPECT_FALSE(s.gave_up);
    EXPECT_TRUE(pace.silent(Channel::kDetail));
    EXPECT_FALSE(pace.silent(Channel::kSearch));
    EXPECT_EQ(pace.snapshot().gave_up, GiveUpReason::kNone);
    pace.answered(Channel::kSearch);
    EXPECT_TRUE(pace.silent(Channel::kDetail));
    EXPECT_TRUE(pace.wait_turn(time.sleep()));
}

}  // namespace
