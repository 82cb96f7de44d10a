// One run of the batch check: its options, the pages it already has by
// keyword, its stop, and its progress. Tasks share it; any thread may call it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "batch/lookup_failure.h"
#include "batch/page_source.h"
#include "batch/statuses.h"
#include "lookup/search.h"
#include "pace/pace.h"
#include "pool/worker_pool.h"
#include "store/store.h"
#include "text/text.h"

namespace stdcheck {

// Tries after a failed lookup, unless the user says otherwise.
constexpr int kDefaultRetries = 2;
// The speed: lookups waiting for the site's answer at once (in the plain mode,
// rows in progress, their lookups one at a time under list_lock).
constexpr int kMaxSpeed = 64;
// The speed unless the user says otherwise.
constexpr int kDefaultSpeed = 2;

struct BatchOptions {
    // More tries after a failed lookup. 0 is the plain mode: every row asks
    // once for itself, with no second try and no shared pages.
    int retries = kDefaultRetries;
    // What one second of back-off lasts; tests shorten it.
    std::chrono::milliseconds back_off_second{1000};
    // Each phase of a search request (connecting, a reply starting, a reply
    // going on) ends after this many seconds; 0: the request routine's default.
    int search_timeout_seconds = 0;
    // Every row's number column looked up exactly as written, not as the
    // standard number recognized in it.
    bool literal = false;
    // Answers kept between runs; none when null.
    std::shared_ptr<store::Store> store;
    // Stored answers younger than this are used instead of asking the site; 0: never.
    std::chrono::seconds max_age{0};
    // The run asks the site for no longer than this; the rows left then read
    // 未知 with why. 0: no bound. The plain mode has none.
    std::chrono::seconds deadline{0};
};

// The bound on a run's asking unless the user says otherwise: a slow site
// or a long wait for it ends a run that is left alone (a scheduled one).
constexpr std::chrono::hours kDefaultDeadline{4};

// A search answered slower than this on the average: the site is slow, and
// the user hears so.
constexpr std::chrono::seconds kSlowReply{5};

// Counts of a run, or of the whole list when no run is going on.
struct BatchProgress {
    bool running = false;
    int total = 0;  // rows the run checks
    int done = 0;   // rows it has written
    StatusTally tally;
    double seconds_left = -1;    // at the recent rate and the pace; -1 while it cannot be told
    int site_wait_seconds = -1;  // left of a wait for the site's sake; -1 when none
    // The wait is for a site that could not be reached lately, not a refusal.
    bool site_unreachable = false;
    // Why the batch stopped asking the site, when it did.
    LookupFailure site_given_up;
};

class BatchRun {
  public:
    // `speed`: rows in progress at once (clamped to 1..kMaxSpeed). The run
    // holds the pool its tasks report to and the site they ask.
    BatchRun(int total, BatchOptions options, int speed, std::shared_ptr<pool::WorkerPool> pool,
             std::shared_ptr<lookup::Site> site);
    // Writes what the run kept that still waits in the store.
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // When the run began (Unix seconds).
    std::int64_t started_at() const { return started_at_; }
    // The store's number for this run: checks of earlier runs are the previous
    // ones, whatever the clock says; 0 without a store that keeps checks.
    std::int64_t store_run() const { return store_run_; }

    const BatchOptions& options() const { return options_; }

    // Ends the run: no task looks up after this, and back-off waits end at once.
    void stop();
    bool stopped() const;
    // Waits `how_long` unless the run is stopped or its time is up first;
    // false then.
    bool wait(std::chrono::milliseconds how_long);
    // The run's time is up (options().deadline past since it began).
    bool past_deadline() const;
    // What a row is told once the time is up.
    LookupFailure deadline_failure() const;
    // A search brought a reply (any status) after `took`.
    void note_reply_time(std::chrono::steady_clock::duration took);
    // The searches' replies so far: how many, and how long they took on the average.
    struct ReplyTimes {
        int replies = 0;
        std::chrono::milliseconds average{0};
    };
    ReplyTimes reply_times() const;

    // The pace the run's searches keep with the site, shared by its tasks;
    // null in the plain mode (no tries), which asks at once.
    pace::Pace* pace() { return pace_.get(); }
    // Waits a span of the pace's time (see back_off_second); false when stopped.
    bool wait_for_pace(std::chrono::milliseconds pace_time);

    pool::WorkerPool& pool() const { return *pool_; }
    lookup::Site& site() const { return *site_; }
    // The one way the run's rows get a keyword's page.
    PageSource& pages() { return pages_; }

    // The plain mode (no tries): every row looks up on its own, one at a time
    // under list_lock, as the rows come.
    bool one_at_a_time() const { return options_.retries <= 0; }
    // Rows in progress at once: the speed. Each row asks the site for its
    // keyword itself, or waits for the row that does, so no more lookups than
    // this wait for the site at once.
    int speed() const { return speed_; }

    // The batch stopped asking the site; the first reason stays.
    void site_given_up(const LookupFailure& why);
    LookupFailure site_given_up() const;

    // A task of the run has ended, whether or not it wrote its row.
    void task_ended();
    // The pool has launched every task it will launch for this run: `launched` of them.
    void launching_ended(int launched);
    // True until launching has ended and every launched task has ended.
    bool active() const;

    // A row of the run got its status.
    void row_written(Status status);
    BatchProgress progress() const;

  private:
    const int total_;
    const std::int64_t started_at_;
    const BatchOptions options_;
    const std::int64_t store_run_;
    // When the run's time is up; the largest time point for none.
    const std::chrono::steady_clock::time_point deadline_;
    const int speed_;
    const std::unique_ptr<pace::Pace> pace_;
    const std::shared_ptr<pool::WorkerPool> pool_;
    const std::shared_ptr<lookup::Site> site_;
    PageSource pages_{*this};
    mutable std::mutex mutex_;
    std::condition_variable stop_cv_;
    bool stopped_ = false;
    LookupFailure given_up_;
    int launched_ = 0;
    int ended_ = 0;
    bool launching_ended_ = false;
    int done_ = 0;
    int replies_ = 0;
    std::chrono::steady_clock::duration reply_time_{};
    StatusTally tally_;
    std::deque<std::chrono::steady_clock::time_point> recent_;  // when the last rows were written
};

}  // namespace stdcheck
