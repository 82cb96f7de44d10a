#include "pace/site_rate.h"

#include <algorithm>
#include <cmath>

namespace pace {

namespace {

// Searches a second; the bisections' top. Above it the spacing is under a
// millisecond, which no pace uses anyway.
constexpr double kTopRate = 1000.0;
constexpr int kBisections = 60;

struct Run {
    double least_before_answer;  // the fewest searches the bucket held for an answer
    double at_refusal;           // what it held for the refused search
};

// A bucket of `burst` filling at `rate` through the stretch. It may go below
// zero for a rate too slow to have answered every search: it only has to
// grow with the rate for the bisections.
Run run_bucket(const Stretch& stretch, double burst, double rate) {
    double tokens = burst;
    auto at = stretch.start;
    const auto fill = [&](std::chrono::steady_clock::time_point t) {
        if (t > at) {
            tokens = std::min(burst, tokens + rate * std::chrono::duration<double>(t - at).count());
            at = t;
        }
    };
    Run run{burst, 0};
    for (const auto answer : stretch.answers) {
        fill(answer);
        run.least_before_answer = std::min(run.least_before_answer, tokens);
        tokens -= 1;
    }
    fill(stretch.refused);
    run.at_refusal = tokens;
    return run;
}

// The rate where `holds` turns from false to true; it must grow with the rate.
template <typename Holds>
double least_rate_where(Holds holds) {
    double below = 0.0;
    double above = kTopRate;
    if (holds(below)) return below;
    for (int i = 0; i < kBisections; ++i) {
        const double mid = (below + above) / 2;
        (holds(mid) ? above : below) = mid;
    }
    return above;
}

std::chrono::milliseconds spacing(double rate) {
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(1000.0 / rate)));
}

}  // namespace

std::optional<SiteInterval> site_interval(const Stretch& stretch, double burst) {
    if (stretch.refused <= stretch.start) return std::nullopt;
    // The bucket refused when it held less than one search.
    if (run_bucket(stretch, burst, 0.0).at_refusal >= 1) return std::nullopt;
    const double fastest = least_rate_where(
        [&](double rate) { return run_bucket(stretch, burst, rate).at_refusal >= 1; });
    const double slowest =
        std::min(fastest, least_rate_where([&](double rate) {
                     return run_bucket(stretch, burst, rate).least_before_answer >= 1;
                 }));
    if (fastest <= 0) return std::nullopt;
    return SiteInterval{spacing(fastest), spacing(std::max(slowest, fastest / kTopRate))};
}

}  // namespace pace
