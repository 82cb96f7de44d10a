/*
 * Reads the system clock as Unix seconds, and formats Unix seconds as a local date or
 * date-and-time through localtime_r and strftime.
 */
#include "store/clock.h"

#include <chrono>
#include <ctime>

namespace store {

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {

text::Text local_time(std::int64_t unix_seconds, const char* format) {
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    // 32 bytes hold the longest format's output, such as "2026-09-01 14:05" (16 characters) and
    // its terminating null.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &tm);
    return buffer;
}

}  // namespace

text::Text local_date(std::int64_t unix_seconds) {
    return local_time(unix_seconds, "%Y-%m-%d");
}

text::Text local_date_time(std::int64_t unix_seconds) {
    return local_time(unix_seconds, "%Y-%m-%d %H:%M");
}

}  // namespace store
