// The statuses a batch gives a row: one value each, with the one table of
// the GBK texts the status column shows and the filters match.
#pragma once

#include <array>
#include <cstdint>

#include "text/text.h"

namespace stdcheck {

enum class Status {
    kNone,     // not checked yet: an empty status column
    kCurrent,  // "现行": the typed edition is the one in force
    kNewer,    // "有新标准": a newer edition is in force
    kUnknown,  // "未知": the site's answer did not tell, always with its reason
    // "即将实施": the typed edition is listed but not yet in force; the
    // latest-edition columns name the edition in force until then.
    kUpcoming,
    // "已废止": the standard was abolished and nothing replaces it.
    kAbolished,
};

// Every status a checked row can have, in the order outputs list them.
constexpr std::array<Status, 5> kRowStatuses = {Status::kCurrent, Status::kNewer, Status::kUnknown,
                                                Status::kUpcoming, Status::kAbolished};

// The status column's text for `status`; "" for kNone.
const text::Text& status_text(Status status);
// The fill every output shows a status on (the window's rows, the
// spreadsheet's status cells), 0xRRGGBB; kNoFill for kNone.
constexpr std::uint32_t kNoFill = 0xFFFFFFFF;
std::uint32_t status_fill(Status status);
// The fill of a row that changed since its last check: a light violet, apart
// from every status's (有新标准's amber above all), so news is told at a glance.
constexpr std::uint32_t kChangedFill = 0xE4D7F5;
// The status a column's text shows; kNone for any other text.
Status status_of(const text::Text& cell);

inline const text::Text&
status_current_edition() {  // "现行", the text of the site's current cell too
    return status_text(Status::kCurrent);
}
inline const text::Text& status_newer_edition() {
    return status_text(Status::kNewer);
}
inline const text::Text& status_unknown() {
    return status_text(Status::kUnknown);
}

// Rows counted by status: one rule for the batch's own counts and for a list
// as it stands.
struct StatusTally {
    int current = 0;
    int newer = 0;
    int unknown = 0;
    int upcoming = 0;
    int abolished = 0;

    void add(Status status);
    // Another tally's counts added to these.
    void add(const StatusTally& other);
    int checked() const { return current + newer + unknown + upcoming + abolished; }
};

}  // namespace stdcheck
