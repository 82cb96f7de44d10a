// The stand-in site's rate limit: a token bucket that, once it refuses a
// search, refuses every search for a while, as a site's abuse guard does.
#pragma once

#include <chrono>
#include <string>

namespace search_site {

struct RateLimit {
    double rate = 0;  // searches a second the bucket refills; 0 turns the limit off
    int burst = 0;    // searches the full bucket holds
    int block_s = 0;  // seconds every search is refused after a refusal
    int status = 429;
};

// "RATE:BURST:BLOCK", as the program's --rate-limit takes it; RATE may be a
// fraction (0.5: one search every 2 s). False with `error` set otherwise.
bool parse_rate_limit(const std::string& spec, RateLimit& out, std::string& error);

// Not thread-safe: the site calls it under its own lock.
class TokenBucket {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    TokenBucket() = default;
    TokenBucket(RateLimit limit, TimePoint now);

    bool on() const { return limit_.rate > 0; }
    int status() const { return limit_.status; }
    // Takes a token for a search at `now`: 0 when it is served, else the
    // Retry-After seconds to send (the block's remaining whole seconds, at least 1).
    int take(TimePoint now);

  private:
    RateLimit limit_;
    double tokens_ = 0;
    TimePoint refilled_at_{};
    TimePoint blocked_until_{};
};

}  // namespace search_site
