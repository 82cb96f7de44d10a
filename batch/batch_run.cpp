/*
 * Holds the shared state of one run behind a mutex: launched, ended and written counts, the stop
 * flag and its condition variable, the first give-up reason, reply times, and recent write times.
 * Tasks call row_written when a result lands and task_ended when they finish, and the launcher
 * calls launching_ended once with its count. Whichever of those two calls finds every launched
 * task ended flushes the store. wait sleeps on the condition variable, so stop ends a wait early
 * and the deadline caps it. progress mixes the recent write rate with the pace's own estimate.
 */
#include "batch/batch_run.h"

#include <algorithm>

#include "batch/statuses.h"
#include "pace/estimate.h"
#include "pace/pace_time.h"

namespace stdcheck {

namespace {

// The rate for the time left is taken over this many recent rows.
constexpr std::size_t kRecentRows = 20;

}  // namespace

// The initializers depend on declaration order: store_run_ reads started_at_ and options_, and
// deadline_ and pace_ read options_ after it has been moved in. A deadline and a pace exist only
// when retries > 0; the deadline also needs a positive value.
BatchRun::BatchRun(int total, BatchOptions options, int speed,
                   std::shared_ptr<pool::WorkerPool> pool, std::shared_ptr<lookup::Site> site)
    : total_(total),
      started_at_(std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count()),
      options_(std::move(options)),
      store_run_(options_.store ? options_.store->begin_run(started_at_) : 0),
      deadline_(options_.retries > 0 && options_.deadline.count() > 0
                    ? std::chrono::steady_clock::now() + options_.deadline
                    : std::chrono::steady_clock::time_point::max()),
      speed_(std::clamp(speed, 1, kMaxSpeed)),
      pace_(options_.retries > 0 ? std::make_unique<pace::Pace>(
                                       pace::PaceOptions{scaled_clock(options_.back_off_second)})
                                 : nullptr),
      pool_(std::move(pool)),
      site_(std::move(site)) {}

BatchRun::~BatchRun() {
    // Also flushes here, for whatever was kept after the last flush.
    if (options_.store) options_.store->flush();
}

void BatchRun::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    // The flag is set under the lock and the notify happens after release. Rows waiting on another
    // row's page are woken as well.
    stop_cv_.notify_all();
    pages_.wake_waiters();
}

void BatchRun::site_given_up(const LookupFailure& why) {
    std::lock_guard lock(mutex_);
    // A later reason never overwrites the first.
    if (!given_up_.failed()) given_up_ = why;
}

LookupFailure BatchRun::site_given_up() const {
    std::lock_guard lock(mutex_);
    return given_up_;
}

bool BatchRun::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool BatchRun::wait(std::chrono::milliseconds how_long) {
    std::unique_lock lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // The wait is cut when the deadline comes sooner. Example: deadline in 3 s, how_long 10 s, so
    // the wait lasts 3 s and returns false.
    const bool cut = deadline_ - now < how_long;
    const auto until = cut ? deadline_ : now + how_long;
    // A stop during the wait returns false at once.
    if (stop_cv_.wait_until(lock, until, [this] { return stopped_; })) return false;
    return !cut;
}

bool BatchRun::past_deadline() const {
    return std::chrono::steady_clock::now() >= deadline_;
}

LookupFailure BatchRun::deadline_failure() const {
    LookupFailure f;
    f.kind = FailureKind::kDeadline;
    f.wait_seconds = options_.deadline.count();
    return f;
}

void BatchRun::note_reply_time(std::chrono::steady_clock::duration took) {
    std::lock_guard lock(mutex_);
    ++replies_;
    reply_time_ += took;
}

BatchRun::ReplyTimes BatchRun::reply_times() const {
    std::lock_guard lock(mutex_);
    // With no replies yet it returns zeros rather than dividing by zero.
    if (replies_ == 0) return {};
    return {replies_,
            std::chrono::duration_cast<std::chrono::milliseconds>(reply_time_ / replies_)};
}

bool BatchRun::wait_for_pace(std::chrono::milliseconds pace_time) {
    return wait(real_time(pace_time, options_.back_off_second));
}

void BatchRun::task_ended() {
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        ++ended_;
        // If launching has not ended, ended_ can reach launched_ without the run being over, so
        // both conditions are needed.
        last = launching_ended_ && ended_ >= launched_;
    }
    // The run is over: what it kept is written now, for another program to
    // read, not when the window lets the run go.
    if (last && options_.store) options_.store->flush();
}

void BatchRun::launching_ended(int launched) {
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        launched_ = launched;
        launching_ended_ = true;
        // This covers a launch that ended after every task had finished, or that launched none.
        last = ended_ >= launched_;
    }
    if (last && options_.store) options_.store->flush();
}

bool BatchRun::active() const {
    std::lock_guard lock(mutex_);
    return !launching_ended_ || ended_ < launched_;
}

void BatchRun::row_written(Status status) {
    std::lock_guard lock(mutex_);
    ++done_;
    tally_.add(status);
    recent_.push_back(std::chrono::steady_clock::now());
    // Only the last kRecentRows write times are kept, so the rate follows recent rows.
    if (recent_.size() > kRecentRows) recent_.pop_front();
}

BatchProgress BatchRun::progress() const {
    // Taken before the run's own lock: the pace has its own.
    const std::optional<pace::PaceSnapshot> pace =
        pace_ ? std::optional(pace_->snapshot()) : std::nullopt;
    std::lock_guard lock(mutex_);
    BatchProgress p;
    p.running = !launching_ended_ || ended_ < launched_;
    p.total = total_;
    p.done = done_;
    p.tally = tally_;
    const int left = total_ - done_;
    if (left <= 0) {
        p.seconds_left = 0;
    } else if (recent_.size() >= 2) {
        const double span = std::chrono::duration<double>(recent_.back() - recent_.front()).count();
        const double per_row = span / static_cast<double>(recent_.size() - 1);
        const double since_last =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - recent_.back())
                .count();
        p.seconds_left = std::max(0.0, per_row * left - std::min(since_last, per_row));
    }
    p.site_given_up = given_up_;
    if (pace && left > 0) {
        if (pace->waiting) {
            p.site_wait_seconds = pace->seconds_left;
            p.site_unreachable = pace->unreachable;
        }
        // While the site holds the batch back the recent rate says too little.
        if (pace->waiting || pace->interval > std::chrono::milliseconds(0)) {
            // Example: 18.5 s over 10 rows left gives 1850 ms per search. The pace's estimate
            // built from that figure replaces the rate's estimate only when it is longer.
            const std::chrono::milliseconds per_search(
                static_cast<long long>(std::max(p.seconds_left, 0.0) / left * 1000));
            const auto paced = real_time(
                pace::estimate_time_left(*pace, static_cast<std::size_t>(left), per_search),
                options_.back_off_second);
            p.seconds_left = std::max(p.seconds_left, std::chrono::duration<double>(paced).count());
        }
    }
    return p;
}

}  // namespace stdcheck
