/*
 * Cuts both numbers down to their last four bytes, the site's after its spaces are removed, and
 * compares those bytes. Equal bytes give 现行, a larger integer on the site's side gives 有新标准, and
 * anything else gives 未知.
 */
#include "batch/classify.h"

#include "batch/statuses.h"

namespace stdcheck {

namespace {
constexpr int kYearBytes = 4;
}

text::Text site_edition_year(const text::Text& site_number) {
    return text::right_text(text::remove_spaces(site_number), kYearBytes);
}

text::Text typed_edition_year(const text::Text& normalized_number) {
    return text::right_text(normalized_number, kYearBytes);
}

bool same_edition(const text::Text& site_number, const text::Text& normalized_number) {
    return text::text_equal(site_edition_year(site_number), typed_edition_year(normalized_number));
}

Status classify(const text::Text& current_number, const text::Text& normalized_number) {
    if (same_edition(current_number, normalized_number)) return Status::kCurrent;
    // Site "GB 50016-2014" against typed "GB50016-2006": 2014 > 2006 gives 有新标准.
    if (text::text_to_int(site_edition_year(current_number)) >
        text::text_to_int(typed_edition_year(normalized_number))) {
        return Status::kNewer;
    }
    return Status::kUnknown;
}

}  // namespace stdcheck
