#include "pace/site_rate.h"

#include <algorithm>
#include <cmath>

namespace pace {

namespace {

// Searches a second; the bisection's bounds. Above the top the spacing is
// under a millisecond, which no pace uses anyway.
constexpr double kTopRate = 1000.0;
constexpr int kBisections = 60;

// What a bucket of `burst` filling at `rate` holds when the refused search
// came, after paying for every answer of the stretch. It may go below zero
// for a rate too slow to have answered them all: it only has to grow with
// the rate for the bisection.
double left_at_refusal(const Stretch& stretch, int burst, double rate) {
    double tokens = burst;
    auto at = stretch.start;
    const auto fill = [&](std::chrono::steady_clock::time_point t) {
        if (t > at) {
            tokens = std::min<double>(
                burst, tokens + rate * std::chrono::duration<double>(t - at).count());
            at = t;
        }
    };
    for (const auto answer : stretch.answers) {
        fill(answer);
        tokens -= 1;
    }
    fill(stretch.refused);
    return tokens;
}

}  // namespace

std::optional<std::chrono::milliseconds> sustainable_interval(const Stretch& stretch, int burst) {
    if (stretch.refused <= stretch.start) return std::nullopt;
    // The bucket refused when it held less than one search.
    if (left_at_refusal(stretch, burst, 0.0) >= 1) return std::nullopt;
    double slow = 0.0;  // refuses
    double fast = kTopRate;
    if (left_at_refusal(stretch, burst, fast) < 1) return std::chrono::milliseconds(1);
    for (int i = 0; i < kBisections; ++i) {
        const double mid = (slow + fast) / 2;
        (left_at_refusal(stretch, burst, mid) < 1 ? slow : fast) = mid;
    }
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(1000.0 / fast)));
}

}  // namespace pace
