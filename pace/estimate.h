// How long the searches left will take at the pace a batch keeps, for the
// time left the status bar and the command line's progress show.
#pragma once

#include <chrono>
#include <cstddef>

#include "pace/pace.h"

namespace pace {

// `rows_left` searches, one at a time, each taking `per_search` itself, after
// the wait under way, spaced at the current interval. The speed-up further
// answers bring is not counted: the estimate errs long.
std::chrono::milliseconds estimate_time_left(const PaceSnapshot& pace, std::size_t rows_left,
                                             std::chrono::milliseconds per_search);

}  // namespace pace
