#include "pace/pace_time.h"

#include <algorithm>

namespace stdcheck {

namespace {

// A zero or negative second would stop the clock or run it backwards.
long long second_ms(std::chrono::milliseconds back_off_second) {
    return std::max<long long>(back_off_second.count(), 1);
}

}  // namespace

pace::Clock scaled_clock(std::chrono::milliseconds back_off_second) {
    const auto start = std::chrono::steady_clock::now();
    const long long second = second_ms(back_off_second);
    return [start, second] {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return start + elapsed * 1000 / second;
    };
}

std::chrono::milliseconds real_time(std::chrono::milliseconds pace_time,
                                    std::chrono::milliseconds back_off_second) {
    return pace_time * second_ms(back_off_second) / 1000;
}

}  // namespace stdcheck
