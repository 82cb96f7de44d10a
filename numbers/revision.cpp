/*
 * Reads the revision written after a standard number (up to four spaces, an optional bracket,
 * exactly four digits, then 年版 or 年局部修订, an optional closing bracket) and writes a revision back
 * as its year and suffix. Spaces, brackets and digits are compared as folded characters, so
 * full-width forms count as ASCII; the suffixes are matched on raw GBK bytes. Any mismatch yields
 * an empty revision with `end` left at `at`.
 */
#include "numbers/revision.h"

#include "numbers/width.h"
#include "text/gbk.h"

namespace numbers {
namespace {

// A revision is read in a few dozen bytes; spaces past this run belong to
// something else.
constexpr std::size_t kMaxSpaces = 4;
constexpr std::size_t kYearDigits = 4;

std::size_t skip_spaces(std::string_view s, std::size_t i) {
    // At most kMaxSpaces spaces are skipped, so five spaces before a year leave `i` on the fifth
    // and the year read fails.
    for (std::size_t n = 0; n < kMaxSpaces && i < s.size() && fold_char(s, i).c == ' '; ++n)
        i += fold_char(s, i).width;
    return i;
}

bool at_char(std::string_view s, std::size_t i, unsigned char c) {
    return i < s.size() && fold_char(s, i).c == c;
}

}  // namespace

Revision read_revision(std::string_view gbk, std::size_t at, std::size_t* end) {
    // Set first so that each early `return {}` below leaves `end` at `at`.
    if (end != nullptr) *end = at;
    std::size_t i = skip_spaces(gbk, at);
    const bool bracket = at_char(gbk, i, '(');
    if (bracket) i = skip_spaces(gbk, i + fold_char(gbk, i).width);
    Revision revision;
    for (std::size_t n = 0; n < kYearDigits; ++n) {
        if (i >= gbk.size()) return {};
        const FoldedChar ch = fold_char(gbk, i);
        if (ch.c < '0' || ch.c > '9') return {};
        // The folded byte is stored, so "２０１８" is kept as "2018".
        revision.year += static_cast<char>(ch.c);
        i += ch.width;
    }
    // A fifth digit means a longer number, not a year: "12345年版" is no revision.
    if (i < gbk.size() && fold_char(gbk, i).c >= '0' && fold_char(gbk, i).c <= '9') return {};
    const std::string_view rest = gbk.substr(i);
    if (rest.starts_with(GBK("年版"))) {
        revision.kind = RevisionKind::kEdition;
        i += GBK("年版").size();
    } else if (rest.starts_with(GBK("年局部修订"))) {
        revision.kind = RevisionKind::kPartial;
        i += GBK("年局部修订").size();
    } else {
        return {};
    }
    if (bracket) {
        // `i` moves only when ')' is found, so spaces after an unclosed bracket stay outside the
        // revision.
        const std::size_t close = skip_spaces(gbk, i);
        // An unclosed bracket still names the revision ("（2018年版").
        if (at_char(gbk, close, ')')) i = close + fold_char(gbk, close).width;
    }
    if (end != nullptr) *end = i;
    return revision;
}

text::Text revision_text(const Revision& revision) {
    switch (revision.kind) {
        case RevisionKind::kEdition:
            return revision.year + GBK("年版");
        case RevisionKind::kPartial:
            return revision.year + GBK("年局部修订");
        case RevisionKind::kNone:
            break;
    }
    return {};
}

}  // namespace numbers
