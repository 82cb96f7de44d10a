// The pace a batch keeps with one search site: how long each search waits for
// its turn, slowing at once when the site refuses, speeding up slowly while it
// answers and settling at the rate a refusal showed the site keeps up with,
// believing the wait a refusal names, and when the batch gives up on a site
// that refuses everything, cannot be reached or answers no search at all.
// Only what the whole site does moves it: one keyword's failures are that
// keyword's.
// Thread-safe; the clock and the way to wait come from the caller.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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
// A site that cannot be reached is tried this many times in a row, the pauses
// between doubling from kMinimumWait (1 s, 2 s, 4 s: some seven seconds), before
// the batch takes it for down: a site restarting or a network coming back is
// given that long, a stopped one costs no more.
constexpr int kUnreachableTries = 4;
// Searches of two keywords or more that went without a reply, with no answer
// between, are the site's silence, not a keyword's; after this many more of
// them the batch stops asking.
constexpr int kGiveUpSilentSearches = 3;

// A share refused this much larger than the one a count limit was learned
// from says the site limits otherwise now.
constexpr double kSameShare = 0.1;

// A request that waited this long for a reply or a connection, to a site
// that has sent nothing back (no answer, no refusal) for that kind of request
// all run: the site keeps quiet, and the asking ends however few tries that
// was. A dead or silent site is told in one request's time-out, at any speed.
constexpr std::chrono::milliseconds kSilentSite{10000};

// What a request asks for. The site may keep quiet on its detail pages while
// its searches answer: each kind's silence is told apart.
enum class Channel { kSearch, kDetail };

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

// What one failure without a reply means for the batch.
struct Silence {
    // The site as a whole kept quiet (other keywords went unanswered too):
    // the pace slowed as for a refusal. Otherwise it was this keyword's own
    // failure, for the row to try again at its own back-off.
    bool site_wide = false;
    bool counts_against_row = false;
    bool gave_up = false;
    // Only this kind of request is given up (the detail pages); the batch's
    // searches go on.
    bool channel_silent = false;
};

enum class GiveUpReason {
    kNone,
    kRefusedAtSlowest,  // kGiveUpRefusalsAtSlowest refusals in a row at the slowest pace
    kNoAnswer,          // kGiveUpWithoutAnswer of refusals without one answer
    kWaitTooLong,       // a refusal named a wait past kGiveUpWithoutAnswer
    kUnreachable,       // no connection, kUnreachableTries times in a row
    kSilent,            // searches of several keywords went without any reply
};

// What the status bar and the command line's progress show.
struct PaceSnapshot {
    bool waiting = false;                   // a search is held back for the site's sake
    int seconds_left = 0;                   // of that wait, rounded up
    std::chrono::milliseconds interval{0};  // the current spacing between searches
    bool at_slowest = false;
    GiveUpReason gave_up = GiveUpReason::kNone;
    // kWaitTooLong: the wait the site named, in seconds.
    long long wait_named_seconds = 0;
    // Confirming that the site cannot be reached: no connection came lately.
    bool unreachable = false;
};

class Pace {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit Pace(PaceOptions options = {});
    Pace(const Pace&) = delete;
    Pace& operator=(const Pace&) = delete;

    // Before each search: waits for the search's turn through `sleep`, in
    // slices of at most kWaitSlice. False when `sleep` reported a stop or the
    // batch gave up; the search must then not be made.
    bool wait_turn(const Sleep& sleep);
    // The site answered (a page, whether or not it lists the standard).
    void answered(Channel channel = Channel::kSearch);
    // The site refused (403, 429, 503 without a current row);
    // `retry_after_seconds` as it said, negative when it did not. A named
    // wait is believed: the batch pauses that long and goes on at the pace it
    // had, slowing only when the site refuses again within as long again of
    // the pause's end. Unnamed, each refusal slows the pace.
    Refusal refused(long long retry_after_seconds, Channel channel = Channel::kSearch);
    // No connection could be made (refused, no such name, no route). The
    // batch pauses, longer each time; after kUnreachableTries in a row, or
    // kSilentSite after the site was first asked with nothing back, it gives up.
    // `sent`: when the request went out, by clock().
    Refusal cannot_connect(Channel channel = Channel::kSearch, TimePoint sent = TimePoint::max());
    // A request for `keyword`, sent at `sent` (by clock()), got no reply
    // (none in time, or a trickle). It waited kSilentSite or longer and that
    // kind of request never had one: the site keeps quiet (searches: the
    // batch gives up; detail pages: they are given up alone).
    Silence no_reply(std::string_view keyword, Channel channel = Channel::kSearch,
                     TimePoint sent = TimePoint::max());
    // The pace's own time, for `sent`.
    TimePoint clock() const { return now(); }
    // The detail pages (or the searches) were given up for their silence.
    bool silent(Channel channel) const;

    PaceSnapshot snapshot() const;

  private:
    TimePoint now() const;
    // When the next search may start; now or earlier when it may start at once.
    TimePoint next_turn_locked() const;
    void give_up_locked(GiveUpReason reason);
    // A refusal of a search made at the current pace: slower, and if the
    // stretch it ended shows the site's own spacing, the longest it can be.
    void slow_down_locked(TimePoint at);
    // A refusal that names its wait, away from the last named wait: the pace
    // stays, unless the stretch it ended, made spaced, shows the site's spacing.
    void learn_locked(TimePoint at);
    // The first refusal of the batch marks its burst: what the site let
    // through until then.
    void note_burst_locked(TimePoint at);
    // Reads the site's spacing off the stretch a refusal ended; false when
    // the stretch shows none.
    bool learn_site_spacing_locked(TimePoint at);
    // A refusal without a wait named, or a silence taken for the site's:
    // slower, paused, and given up on as the bounds say.
    Refusal refused_locked(long long retry_after_seconds);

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
    // The stretch began spaced: searches made back to back from the start
    // tell the burst at most, never the site's spacing.
    bool stretch_spaced_ = false;
    // The site's own spacing as the last stretch showed it; 0: not known yet.
    std::chrono::milliseconds site_shortest_{0};
    std::chrono::milliseconds site_longest_{0};
    // Searches left that the site's refilled burst lets through unspaced.
    int refilled_ = 0;
    // The last pause a refusal named: when it ended, and how long it was.
    bool named_wait_ = false;
    TimePoint named_wait_end_{};
    std::chrono::milliseconds named_wait_length_{0};
    // Answers since the last named pause ended: a refusal after some is the
    // site's limit met again at this pace, not the pause falling short.
    int answers_after_named_wait_ = 0;
    long long wait_named_seconds_ = 0;
    // Connections that failed in a row, with no answer since.
    int unreachable_tries_ = 0;
    // Each kind of request's silence.
    struct ChannelState {
        bool replied = false;  // an answer or a refusal came for one
        // Keywords whose requests went without a reply since the last answer,
        // and how many silences since then were taken for the site's.
        std::vector<std::string> silent_keywords;
        int site_silences = 0;
        bool given_up = false;  // silent for good (detail pages only; searches give up the batch)
    };
    ChannelState& channel(Channel c) { return channels_[c == Channel::kSearch ? 0 : 1]; }
    const ChannelState& channel(Channel c) const {
        return channels_[c == Channel::kSearch ? 0 : 1];
    }
    // A request sent at `sent` waited kSilentSite for a kind of request
    // that never had a reply.
    bool silent_site_locked(Channel c, TimePoint sent, TimePoint at) const;
    std::array<ChannelState, 2> channels_;
    // Searches answered, then the refusals after them, at the spacing the
    // answers began with. When a cycle at a spacing a second or more longer
    // has exactly as many answers and refusals as the cycles since the
    // first alike, slowing
    // down bought nothing: the site counts searches (so many answered, then
    // so many refused, however far apart), and the pace goes back to the
    // faster spacing and only waits the pauses the site names. A refusal
    // without one, or a larger share refused, ends that.
    struct Cycle {
        int answers = 0;
        int refusals = 0;
        std::chrono::milliseconds interval{0};
        double share() const {
            return answers + refusals == 0 ? 0.0
                                           : static_cast<double>(refusals) / (answers + refusals);
        }
    };
    void close_cycle_locked();
    Cycle cycle_;
    // The first of the latest run of cycles alike (as many answers, as many
    // refusals), and the spacing it had.
    Cycle alike_from_;
    bool had_cycle_ = false;
    bool count_limit_ = false;
    double count_limit_share_ = 0;
};

}  // namespace pace
