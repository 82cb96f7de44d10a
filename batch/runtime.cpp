/*
 * Holds the program's shared objects. RunRegistry tracks batch runs through weak pointers under
 * one mutex and sums the progress of the counted ones. Runtime starts HTTP, builds the worker pool
 * and the search site, and makes list_lock when asked; on destruction it stops the batches before
 * deleting list_lock.
 */
#include "batch/runtime.h"

#include <algorithm>

#include "batch/batch.h"
#include "batch/batch_run.h"
#include "batch/list_lock.h"
#include "http/request_object.h"

namespace stdcheck {

void RunRegistry::add(const std::shared_ptr<BatchRun>& run, Counted counted) {
    std::lock_guard lock(mutex_);
    // Each add first drops entries whose run is gone or no longer active, so the list does not
    // grow with finished runs.
    std::erase_if(runs_, [](const Entry& e) {
        const auto r = e.run.lock();
        return !r || !r->active();
    });
    runs_.push_back({run, counted});
}

std::vector<std::shared_ptr<BatchRun>> RunRegistry::active(bool counted_only) const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<BatchRun>> out;
    for (const Entry& e : runs_) {
        if (counted_only && e.counted == Counted::kNo) continue;
        if (auto run = e.run.lock(); run && run->active()) out.push_back(std::move(run));
    }
    return out;
}

std::vector<std::shared_ptr<BatchRun>> RunRegistry::active() const {
    return active(false);
}

BatchProgress RunRegistry::progress() const {
    BatchProgress sum;
    // Only counted runs add up; with none, sum keeps running false.
    for (const auto& run : active(true)) {
        const BatchProgress p = run->progress();
        sum.running = true;
        sum.total += p.total;
        sum.done += p.done;
        sum.tally.add(p.tally);
        sum.seconds_left = std::max(sum.seconds_left, p.seconds_left);
        // The site-wait figures come from the run waiting longest, so the unreachable flag is that
        // run's.
        if (p.site_wait_seconds > sum.site_wait_seconds) {
            sum.site_wait_seconds = p.site_wait_seconds;
            sum.site_unreachable = p.site_unreachable;
        }
        // The first run whose site gave up is kept; later runs do not overwrite it.
        if (!sum.site_given_up.failed()) sum.site_given_up = p.site_given_up;
    }
    return sum;
}

Runtime::Runtime(Options options)
    : pool_(std::make_shared<pool::WorkerPool>(std::move(options.pump))),
      site_(std::make_shared<lookup::Site>(options.host.empty() ? lookup::Site::default_host()
                                                                : options.host)),
      list_lock_(options.list_lock) {
    http::platform_http_start();
    if (list_lock_) create_list_lock();
}

Runtime::~Runtime() {
    // Batches are stopped while list_lock still exists; it is deleted only afterwards.
    stop_batches(*this);
    if (list_lock_) delete_list_lock();
}

}  // namespace stdcheck
