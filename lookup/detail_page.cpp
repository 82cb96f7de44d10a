/*
 * Reads a standard's detail page by finding GBK labels with aligned searches and taking the text
 * after each one up to a closing row, paragraph or block tag or a line break. The replacement
 * field is then split on semicolons into statements. Each statement is classed as partial,
 * replaced-by or replaces by its verbs, and the standard numbers it lists are collected.
 */
#include "lookup/detail_page.h"

#include <initializer_list>

#include "lookup/site_text.h"
#include "text/gbk.h"
#include "text/text.h"

namespace lookup {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// ASCII blanks and the full-width space at the start removed, and spaces of
// every width at the end.
std::string_view trimmed(std::string_view s) {
    // Repeats because ASCII blanks and full-width spaces may alternate at the start: each pass
    // removes every leading ASCII blank and then one full-width space.
    const std::string_view wide = GBK("　");
    for (bool again = true; again;) {
        again = false;
        while (!s.empty() && is_blank(s.front()))
            s.remove_prefix(1), again = true;
        if (s.starts_with(wide)) s.remove_prefix(wide.size()), again = true;
    }
    return without_trailing_spaces(s);
}

// The tag at `at` (a '<') ends the field: a row, paragraph, line break or block.
bool ends_field(std::string_view s, std::size_t at) {
    // Takes the letters after '<' and an optional '/', lower-cased, so "</TR>" and "<br/>" end the
    // field, while "<td>", "<font>" or a comment ("<!" gives an empty name) do not.
    std::size_t i = at + 1;
    if (i < s.size() && s[i] == '/') ++i;
    std::size_t e = i;
    while (e < s.size() && ((s[e] >= 'a' && s[e] <= 'z') || (s[e] >= 'A' && s[e] <= 'Z')))
        ++e;
    text::Text name(s.substr(i, e - i));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view stop : {"tr", "p", "br", "div", "li", "table", "body", "dd", "dt"}) {
        if (name == stop) return true;
    }
    return false;
}

// Splits `s` at every aligned occurrence of any separator.
std::vector<std::string_view> split_any(std::string_view s,
                                        std::initializer_list<std::string_view> separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size();) {
        bool split = false;
        for (std::string_view sep : separators) {
            if (s.substr(i, sep.size()) == sep) {
                parts.push_back(s.substr(start, i - start));
                i += sep.size();
                start = i;
                split = true;
                break;
            }
        }
        if (split) continue;
        // A byte of 0x80 or more starts a two-byte GBK character and is stepped over whole, so a
        // separator is matched only at character starts and never across the middle of a
        // character.
        i += static_cast<unsigned char>(s[i]) >= 0x80 && i + 1 < s.size() ? 2 : 1;
    }
    // The last piece is always added, so empty input or doubled separators yield empty pieces,
    // which callers trim and skip.
    parts.push_back(s.substr(start));
    return parts;
}

// The numbers a statement names in `list` ("GB 1-2020、GB 2-2020").
std::vector<text::Text> numbers_in(std::string_view list) {
    std::vector<text::Text> numbers;
    for (std::string_view part : split_any(list, {GBK("、"), GBK("，"), ","})) {
        part = trimmed(part);
        if (!part.empty()) numbers.emplace_back(part);
    }
    return numbers;
}

// The bytes between the first aligned `open` and the first aligned `close`
// after it; npos-free: false when either is missing.
bool between(std::string_view s, std::string_view open, std::string_view close,
             std::string_view& out) {
    const std::size_t a = text::find_aligned(s, open, 0);
    if (a == npos) return false;
    const std::size_t b = text::find_aligned(s, close, a + open.size());
    if (b == npos) return false;
    out = s.substr(a + open.size(), b - a - open.size());
    return true;
}

// Either verb the site uses for a replacement.
bool replaced_by(std::string_view piece, std::string_view& list) {
    // Both verbs are accepted: the first verb is tried, then the second.
    return between(piece, GBK("被"), GBK("代替"), list) ||
           between(piece, GBK("被"), GBK("替代"), list);
}

bool replaces(std::string_view piece, std::string_view& list) {
    // Only a piece that starts with the verb counts; everything after the verb is the list.
    for (std::string_view verb : {GBK("代替"), GBK("替代")}) {
        if (piece.starts_with(verb)) {
            list = piece.substr(verb.size());
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<Replacement> read_replacements(std::string_view field) {
    std::vector<Replacement> statements;
    for (std::string_view piece : split_any(field, {";", GBK("；")})) {
        piece = trimmed(piece);
        if (piece.empty()) continue;
        Replacement r;
        r.statement = piece;
        std::string_view list;
        // The partial form is tested first, since its statement also holds the replaced-by pattern
        // and would otherwise be classed as kReplacedBy.
        if (piece.starts_with(GBK("自"))) {
            r.kind = ReplacementKind::kPartial;
            std::string_view since;
            if (between(piece, GBK("自"), GBK("起"), since)) r.since = trimmed(since);
            if (replaced_by(piece, list)) r.numbers = numbers_in(list);
        } else if (replaced_by(piece, list)) {
            r.kind = ReplacementKind::kReplacedBy;
            r.numbers = numbers_in(list);
        } else if (replaces(piece, list)) {
            r.kind = ReplacementKind::kReplaces;
            r.numbers = numbers_in(list);
        } else if (!statements.empty() && statements.back().kind != ReplacementKind::kOther) {
            // No verb: more numbers for the statement before it.
            Replacement& before = statements.back();
            for (text::Text& n : numbers_in(piece))
                before.numbers.push_back(std::move(n));
            // Pieces are rejoined with an ASCII ';' even when a full-width one separated them.
            before.statement += ';';
            before.statement += piece;
            continue;
        }
        statements.push_back(std::move(r));
    }
    return statements;
}

text::Text labelled_field(std::string_view page, std::string_view label) {
    const std::size_t at = text::find_aligned(page, label, 0);
    if (at == npos) return {};
    text::Text out;
    // '<', '>' and '&' are never the second byte of a GBK character.
    for (std::size_t i = at + label.size(); i < page.size();) {
        if (page[i] == '\n') break;
        if (page[i] == '<') {
            if (ends_field(page, i)) break;
            const std::size_t close = page.find('>', i);
            if (close == npos) break;
            i = close + 1;
        } else if (page.substr(i, 6) == "&nbsp;") {
            out += ' ';
            i += 6;
        } else {
            out += page[i++];
        }
    }
    return text::Text(trimmed(out));
}

DetailPage read_detail_page(std::string_view page) {
    DetailPage detail;
    // Set on its own because labelled_field gives "" both for a missing label and for an empty
    // field.
    detail.has_replacement_field = text::find_aligned(page, GBK("替代情况："), 0) != npos;
    detail.number = labelled_field(page, GBK("标准编号："));
    detail.implement_date = labelled_field(page, GBK("实施日期："));
    detail.status = labelled_field(page, GBK("标准状态："));
    detail.replacement_text = labelled_field(page, GBK("替代情况："));
    detail.replacements = read_replacements(detail.replacement_text);
    return detail;
}

}  // namespace lookup
