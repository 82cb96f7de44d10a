#include "pace/estimate.h"

#include <algorithm>

namespace pace {

std::chrono::milliseconds estimate_time_left(const PaceSnapshot& pace, std::size_t rows_left,
                                             std::chrono::milliseconds per_search) {
    if (rows_left == 0) return std::chrono::milliseconds(0);
    const std::chrono::milliseconds wait = std::chrono::seconds(pace.seconds_left);
    // A search starts once the one before has ended and the interval is over.
    const std::chrono::milliseconds step = std::max(pace.interval, per_search);
    return wait + step * static_cast<long long>(rows_left - 1) + per_search;
}

}  // namespace pace
