#include "tools/search_site/rate_limit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace search_site {

namespace {

// Past these the limit would never refuse or never serve within a test's time.
constexpr double kMostRate = 1000000;
constexpr int kMostBurst = 1000000;
constexpr int kMostBlockSeconds = 86400;

constexpr const char* kRateLimitUsage =
    "--rate-limit takes RATE:BURST:BLOCK: searches a second (above 0, may be a fraction), "
    "a burst of 1 or more and the seconds of a block";

template <typename T>
bool parse_part(const std::string& part, T& out) {
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return !part.empty() && ec == std::errc() && end == part.data() + part.size();
}

int whole_seconds_up(std::chrono::steady_clock::duration d) {
    const double s = std::chrono::duration<double>(d).count();
    return static_cast<int>(std::ceil(s));
}

}  // namespace

bool parse_rate_limit(const std::string& spec, RateLimit& out, std::string& error) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = spec.find(':', start);
        parts.push_back(spec.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    RateLimit r;
    // from_chars accepts "inf" and "nan"; the range check below turns them away.
    if (parts.size() != 3 || !parse_part(parts[0], r.rate) || !parse_part(parts[1], r.burst) ||
        !parse_part(parts[2], r.block_s) || !(r.rate > 0 && r.rate <= kMostRate) || r.burst < 1 ||
        r.burst > kMostBurst || r.block_s < 0 || r.block_s > kMostBlockSeconds) {
        error = kRateLimitUsage;
        return false;
    }
    out = r;
    return true;
}

TokenBucket::TokenBucket(RateLimit limit, TimePoint now)
    : limit_(limit), tokens_(limit.burst), refilled_at_(now), blocked_until_(now) {}

int TokenBucket::take(TimePoint now) {
    if (!on()) return 0;
    if (now > refilled_at_) {
        const double elapsed = std::chrono::duration<double>(now - refilled_at_).count();
        tokens_ = std::min<double>(limit_.burst, tokens_ + elapsed * limit_.rate);
        refilled_at_ = now;
    }
    // A search during a block is refused without lengthening it: the site
    // said when to come back, and keeps to it.
    if (now < blocked_until_) return std::max(1, whole_seconds_up(blocked_until_ - now));
    if (tokens_ >= 1) {
        tokens_ -= 1;
        return 0;
    }
    if (limit_.block_s > 0) {
        blocked_until_ = now + std::chrono::seconds(limit_.block_s);
        return limit_.block_s;
    }
    // Without a block, come back when the next token is in.
    const auto to_next = std::chrono::duration<double>((1 - tokens_) / limit_.rate);
    return std::max(
        1,
        whole_seconds_up(std::chrono::duration_cast<std::chrono::steady_clock::duration>(to_next)));
}

}  // namespace search_site
