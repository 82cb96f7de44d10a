/*
 * Maps each Status to its GBK text and its fill colour through one static table of six entries,
 * searched linearly in both directions. StatusTally counts rows by status.
 */
#include "batch/statuses.h"

#include <array>

#include "text/gbk.h"

namespace stdcheck {

namespace {

struct StatusName {
    Status status;
    const text::Text& text;
    std::uint32_t fill;  // light, so the status text stays readable on it
};

const std::array<StatusName, 6>& status_names() {
    static const text::Text none;
    // Built once on the first call; kNone's entry holds an empty text, which gives status_text its
    // "" for kNone.
    static const std::array<StatusName, 6> names{{
        {Status::kNone, none, kNoFill},
        {Status::kCurrent, GBK("现行"), 0xC6EFCE},       // green
        {Status::kNewer, GBK("有新标准"), 0xFFE699},     // amber
        {Status::kUnknown, GBK("未知"), 0xD9D9D9},       // grey
        {Status::kUpcoming, GBK("即将实施"), 0xBDD7EE},  // blue
        {Status::kAbolished, GBK("已废止"), 0xF4B6B6},   // red
    }};
    return names;
}

}  // namespace

const text::Text& status_text(Status status) {
    for (const StatusName& n : status_names())
        if (n.status == status) return n.text;
    // A value not in the table falls back to entry 0, kNone's empty text.
    return status_names()[0].text;
}

std::uint32_t status_fill(Status status) {
    for (const StatusName& n : status_names())
        if (n.status == status) return n.fill;
    return kNoFill;
}

Status status_of(const text::Text& cell) {
    for (const StatusName& n : status_names())
        if (!n.text.empty() && n.text == cell) return n.status;
    return Status::kNone;
}

void StatusTally::add(Status status) {
    switch (status) {
        case Status::kCurrent:
            ++current;
            break;
        case Status::kNewer:
            ++newer;
            break;
        case Status::kUnknown:
            ++unknown;
            break;
        case Status::kUpcoming:
            ++upcoming;
            break;
        case Status::kAbolished:
            ++abolished;
            break;
        // kNone, an unchecked row, is counted nowhere, so checked() sums only rows that were given
        // a status.
        case Status::kNone:
            break;
    }
}

void StatusTally::add(const StatusTally& other) {
    current += other.current;
    newer += other.newer;
    unknown += other.unknown;
    upcoming += other.upcoming;
    abolished += other.abolished;
}

}  // namespace stdcheck
