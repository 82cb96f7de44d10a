// A standard number taken apart: code, serial number and edition year, as
// found in a line, a cell or a page ("GB/T 50001-2017"), and how two compare.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "numbers/revision.h"
#include "text/text.h"

namespace numbers {

// Longest number text recognized; a longer candidate is no standard number.
constexpr std::size_t kMaxNumberBytes = 200;

// GBK texts, half-width, letters uppercase.
struct StandardNumber {
    text::Text code;    // "GB/T", "T/CECS", "DB11/T", "JTG/T"
    text::Text serial;  // "50001", "1.1", "B02-01"
    text::Text year;    // "2010", "87", or "" when undated
    // The number as written, half-width and uppercase, its year separator
    // (- — – － ~ ～ :) as '-', each run of spaces as one space; no title,
    // note or list number. "GB/T50001-2010" stays exactly "GB/T50001-2010".
    text::Text text;
    std::size_t begin = 0, end = 0;  // its bytes [begin, end) in the input
    // The character (GBK) that stands between an undated number and a year
    // right after it ("GB 50016?2006"): its year cannot be read, so the
    // number is reported rather than checked as undated. "" for the rest.
    text::Text cut_by;
    // A revision written right after a dated number ("（2018年版）"); it lies
    // past `end`, outside `text`, so the edition reads the same with or without it.
    Revision revision{};

    friend bool operator==(const StandardNumber&, const StandardNumber&) = default;
};

// A number as a site or a register cell writes it, alone but for spaces
// around it ("GB/T 50001-2017", "ＧＢ５０００９－２０１２"); nullopt when the
// text is not exactly one number.
std::optional<StandardNumber> parse_standard_number(std::string_view gbk);

// A number as the site writes it in a result row or a replacement: one
// number, then at most its revision ("GB 50016-2014(2018年版)", "GB 50045-95
// （2005年版）"), alone but for spaces; nullopt otherwise.
std::optional<StandardNumber> parse_site_number(std::string_view gbk);

// The same edition (same standard and year), whatever revision either names.
bool same_edition(const StandardNumber& a, const StandardNumber& b);

// Code and serial with the separators removed as the list normalization
// removes them ("GBT50001"); for a number with a four-digit year this is
// lookup::search_keyword of its text.
text::Text search_keyword_of(const StandardNumber& number);

// Same code and serial: a code that gained or lost /T or /Z between editions
// is the same standard (GB 50001-2001, GB/T 50001-2017); a group standard
// (T/CECS) is not the association's own (CECS).
bool same_standard(const StandardNumber& a, const StandardNumber& b);

// A text two numbers share exactly when they are the same edition
// (same_edition): one standard cited in several forms ("GB 50016-2014（2018年
// 版）", "GB50016—2014") is known as one by it.
text::Text edition_key(const StandardNumber& number);

}  // namespace numbers
