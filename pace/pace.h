// The pace a batch keeps with one search site: how long each search waits for
// its turn, slowing at once when the site refuses, speeding up slowly while it
// answers and settling at the rate a refusal showed the site keeps up with,
// and when the batch gives up on a site that refuses everything.
// Thread-safe; the clock and the way to wait come from the caller.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>

#include "pace/site_rate.h"

namespace pace {

using Clock = std::function<std::chrono::steady_clock::time_point()>;
// Waits up to the given time; false when the batch was stopped.
using Sleep = std::function<bool(std::chrono::milliseconds)>;

// The first spacing after a refusal, and the least wait after any refusal,
// whatever Retry-After says: "Retry-After: 0" must not turn into a hot loop.
constexpr std::chrono::milliseconds kMinimumWait{1000};
// The slowest pace: one search a minute.
constexpr std::chrono::milliseconds kSlowestInterval{60000};
// Each refusal multiplies the spacing by this much.
constexpr int kSlowDownFactor = 2;
// Each answer takes this share off the spacing: from one a minute back to one
// a second takes some thirty answers, so a site that is still busy is not
// hammered again at once.
constexpr int kSpeedUpDivisor = 8;
// Once a refusal shows the site's own spacing, the pace settles at the longest
// that spacing can be and closes in on the shortest over this many answers: a
// steady pace the site keeps up with is refused no more, and if the site is
// slower than the shortest, the next refusal comes only after a long stretch
// that shows its spacing closely.
constexpr int kProbeSteps = 32;
// A spacing below this is dropped: the searches run back to back again.
constexpr std::chrono::milliseconds kFastestInterval{100};
// The batch gives up after this many refusals in a row at the slowest pace...
constexpr int kGiveUpRefusalsAtSlowest = 5;
// ...or once this long went by without an answer since the first refusal,
// counting the pause the site asks for: a Retry-After past it ends the batch now.
constexpr std::chrono::milliseconds kGiveUpWithoutAnswer{15 * 60 * 1000};
// No single wait is longer than this, so a stop ends it within a second and
// a pause set meanwhile by another search is seen.
constexpr std::chrono::milliseconds kWaitSlice{1000};

struct PaceOptions {
    Clock now;  // empty: the steady clock
};

// What one refusal means to the row whose search it was.
struct Refusal {
    // The site refused though the batch was at its slowest pace (or gave up):
    // this counts as one of the row's tries. Otherwise the row tries again for free.
    bool counts_against_row = false;
    // The batch stops searching this site; the rows left read 未知.
    bool gave_up = false;
};

enum class GiveUpReason {
    kNone,
    kRefusedAtSlowest,  // kGiveUpRefusalsAtSlowest refusals in a row at the slowest pace
    kNoAnswer,          // kGiveUpWithoutAnswer without one answer
};

// What the status bar and the command line's progress show.
struct PaceSnapshot {
    bool waiting = false;                   // a search is held back for the site's sake
    int seconds_left = 0;                   // of that wait, rounded up
    std::chrono::milliseconds interval{0};  // the current spacing between searches
    bool at_slowest = false;
    GiveUpReason gave_up = GiveUpReason::kNone;
};

class Pace {
  public:
    explicit Pace(PaceOptions options = {});
    Pace(const Pace&) = delete;
    Pace& operator=(const Pace&) = delete;

    // Before each search: waits for the search's turn through `sleep`, in
    // slices of at most kWaitSlice. False when `sleep` reported a stop or the
    // batch gave up; the search must then not be made.
    bool wait_turn(const Sleep& sleep);
    // The site answered (a page, whether or not it lists the standard).
    void answered();
    // The site refused (403, 429, 5xx without a current row) or did not
    // answer; `retry_after_seconds` as it said, negative when it did not.
    Refusal refused(int retry_after_seconds);

    PaceSnapshot snapshot() const;

  private:
    using TimePoint = std::chrono::steady_clock::time_point;

    TimePoint now() const;
    // When the next search may start; now or earlier when it may start at once.
    TimePoint next_turn_locked() const;
    void give_up_locked(GiveUpReason reason);
    // A refusal of a search made at the current pace: slower, and if the
    // stretch it ended shows the site's own spacing, the longest it can be.
    void slow_down_locked(TimePoint at);

    PaceOptions options_;
    mutable std::mutex mutex_;
    std::chrono::milliseconds interval_{0};
    TimePoint last_turn_{};
    bool had_turn_ = false;
    TimePoint paused_until_{};
    int waiters_ = 0;
    int refusals_at_slowest_ = 0;
    bool refusing_ = false;  // no answer since the last refusal
    TimePoint refusing_since_{};
    GiveUpReason gave_up_ = GiveUpReason::kNone;
    // The searches the site answered before it first refused, and how long
    // that took: its burst, and the rate refilled some of them meanwhile.
    int first_answers_ = -1;  // not refused yet
    std::chrono::steady_clock::duration first_took_{};
    double burst_ = 0;
    // The answers since the batch began or a pause ended, up to the next refusal.
    Stretch stretch_;
    bool in_stretch_ = false;
    // The site's own spacing as the last stretch showed it; 0: not known yet.
    std::chrono::milliseconds site_shortest_{0};
    std::chrono::milliseconds site_longest_{0};
    // Searches left that the site's refilled burst lets through unspaced.
    int refilled_ = 0;
};

}  // namespace pace
