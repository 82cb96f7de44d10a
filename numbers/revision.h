// A revision of one edition written after its number: "(2018年版)" names a
// reissue of the whole edition, "2018年局部修订" a partial revision. The
// edition (code, serial, year) stays what it was; the revision tells which
// text of it is meant.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/text.h"

namespace numbers {

enum class RevisionKind {
    kNone,     // no revision written
    kEdition,  // 年版: the edition reissued whole
    kPartial,  // 局部修订: some clauses revised
};

struct Revision {
    RevisionKind kind = RevisionKind::kNone;
    text::Text year;  // four digits, "" when none

    bool empty() const { return kind == RevisionKind::kNone; }
    friend bool operator==(const Revision&, const Revision&) = default;
};

// The revision written at byte `at` of `gbk` (a character start), right
// after a number: spaces, an optional bracket (ASCII or full-width), a
// four-digit year and 年版 or 年局部修订, an optional closing bracket.
// `end` receives the byte after it; an empty revision and `at` when none is there.
Revision read_revision(std::string_view gbk, std::size_t at, std::size_t* end = nullptr);

// "2018年版", "2018年局部修订": how the site and the reports write it.
text::Text revision_text(const Revision& revision);

}  // namespace numbers
