// Long work off the window thread: the work runs on a thread of its own while
// the calling thread keeps serving its events, as the pool's waits do, so the
// window stays responsive and can be closed meanwhile.
#pragma once

#include <functional>

namespace stdcheck {

// Runs `work` and returns true once it has ended; returns false at once when
// `abandon` holds first (the work then ends on its own, unwatched, so it may
// only touch what it owns). Runs `work` on the calling thread when no thread
// can be had.
bool run_serving_events(std::function<void()> work, const std::function<bool()>& abandon);

}  // namespace stdcheck
