// Comparing editions: the current edition's number as the site writes it
// against a typed number after normalization, by their last four bytes (the
// edition years).
#pragma once

#include "batch/statuses.h"
#include "text/text.h"

namespace stdcheck {

// The edition year of a number as the site writes it: its last four bytes
// once every space is gone.
text::Text site_edition_year(const text::Text& site_number);
// The edition year of a normalized typed number: its last four bytes.
text::Text typed_edition_year(const text::Text& normalized_number);

// True when both name the same edition (their years are equal byte for byte).
bool same_edition(const text::Text& site_number, const text::Text& normalized_number);

// The status a batch row gets: 现行 for the same edition, 有新标准 when the
// site's year reads as a larger integer, 未知 otherwise (nothing found included).
Status classify(const text::Text& current_number, const text::Text& normalized_number);

}  // namespace stdcheck
