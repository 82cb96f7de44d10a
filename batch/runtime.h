// The program's process-wide objects (the worker pool, the batch runs going
// on, the search site) made by the one start-up sequence that the window, the
// command line and the tests share, and passed to whoever needs them.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "lookup/search.h"
#include "pool/worker_pool.h"
#include "text/text.h"

namespace stdcheck {

class BatchRun;
struct BatchProgress;

// The runs going on now, nested ones included.
class RunRegistry {
  public:
    // Whether the run's rows count in the batch's progress: a single query's do not.
    enum class Counted { kYes, kNo };
    void add(const std::shared_ptr<BatchRun>& run, Counted counted = Counted::kYes);
    std::vector<std::shared_ptr<BatchRun>> active() const;
    // Progress over every active counted run; `running` false when there is none.
    BatchProgress progress() const;

  private:
    struct Entry {
        std::weak_ptr<BatchRun> run;
        Counted counted;
    };
    // The active runs, counted or not.
    std::vector<std::shared_ptr<BatchRun>> active(bool counted_only) const;

    mutable std::mutex mutex_;
    std::vector<Entry> runs_;
};

class Runtime {
  public:
    struct Options {
        // The window's, made on its thread; null: a plain one.
        std::shared_ptr<pool::EventPump> pump;
        text::Text host;  // "": lookup::Site::default_host()
        // list_lock made with the runtime and deleted with it; the window
        // makes and deletes it with itself instead.
        bool list_lock = true;
    };

    // Starts libcurl and makes the pool and the site (and list_lock).
    explicit Runtime(Options options);
    Runtime() : Runtime(Options{}) {}
    // Stops every run (and deletes list_lock). Tasks still running keep the
    // pool and the site they hold; they find their run stopped.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    pool::WorkerPool& pool() const { return *pool_; }
    const std::shared_ptr<pool::WorkerPool>& shared_pool() const { return pool_; }
    lookup::Site& site() const { return *site_; }
    const std::shared_ptr<lookup::Site>& shared_site() const { return site_; }
    RunRegistry& runs() { return runs_; }
    const RunRegistry& runs() const { return runs_; }

  private:
    std::shared_ptr<pool::WorkerPool> pool_;
    std::shared_ptr<lookup::Site> site_;
    RunRegistry runs_;
    const bool list_lock_;
};

}  // namespace stdcheck
