// The spacing a rate-limited site can keep up with, worked out from one
// stretch of searches it answered until it refused one. Sites commonly meter
// searches with a token bucket: a burst up front, then a steady rate.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

namespace pace {

// The searches of one stretch: it starts when the site is taken to have its
// whole burst in hand again (the batch's start, or the end of a pause it asked
// for) and ends with a refusal.
struct Stretch {
    std::chrono::steady_clock::time_point start;
    std::vector<std::chrono::steady_clock::time_point> answers;  // in order
    std::chrono::steady_clock::time_point refused;
};

// The least spacing that a token bucket holding `burst` searches and
// refusing the stretch's last search allows: the bucket's interval for the
// fastest rate under which it would still have run dry by the refusal. A
// slower site would have refused earlier, so the true spacing is no shorter.
// nullopt when no such bucket fits: the stretch had too few answers to drain
// `burst`, or lasted no time.
std::optional<std::chrono::milliseconds> sustainable_interval(const Stretch& stretch, int burst);

}  // namespace pace
