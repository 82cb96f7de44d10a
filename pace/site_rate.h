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

// The site's spacing lies between these two, for a token bucket holding
// `burst` searches that answered the stretch and refused its last search.
struct SiteInterval {
    // A faster rate would have refilled the bucket in time for the refusal.
    std::chrono::milliseconds shortest;
    // A slower rate would not have had a search left for every answer.
    std::chrono::milliseconds longest;
};

// nullopt when no such bucket fits: the stretch had too few answers to drain
// `burst`, or lasted no time.
std::optional<SiteInterval> site_interval(const Stretch& stretch, double burst);

}  // namespace pace
