// The store's times: Unix seconds now, and a day as people read it.
#pragma once

#include <cstdint>

#include "text/text.h"

namespace store {

// Unix seconds now.
std::int64_t unix_now();

// "2026-09-01", local time, from Unix seconds.
text::Text local_date(std::int64_t unix_seconds);

// "2026-09-01 14:05", local time, from Unix seconds.
text::Text local_date_time(std::int64_t unix_seconds);

}  // namespace store
