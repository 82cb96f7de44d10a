/*
 * Builds and reads the small pieces of sheet XML an edit needs, working on raw text rather than a
 * parsed tree, so every byte of a tag it does not touch stays as it was. escape_text and
 * needs_preserve prepare a cell's text; cell_start gives every cell its opening, which
 * inline_cell, number_cell and empty_cell each close in their own way. find_tag_attribute locates
 * an attribute's span in a start tag, and with_attribute rebuilds the tag around that span.
 * column_letters and column_of convert between column numbers and reference letters.
 */
#include "annotate/cell_xml.h"

#include <cstdio>
#include <optional>

#include "text/utf8.h"

namespace annotate {
namespace {

constexpr int kLetters = 26;
// A reference has at most three letters (XFD).
constexpr std::size_t kMaxColumnLetters = 3;

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Readers turn "_xHHHH_" into the character HHHH; the text's own underscore
// before such a run is itself written that way so that it reads back as typed.
bool starts_escape(std::string_view s, std::size_t i) {
    // Seven bytes are needed ('_', 'x', four hex digits, '_'); the size test comes first so the
    // indexing below stays inside s.
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
    for (std::size_t k = 2; k < 6; ++k) {
        if (!is_hex(s[i + k])) return false;
    }
    return true;
}

void append_code(unsigned code, std::string& out) {
    char buffer[8];
    // %04X gives at least four upper-case digits, so 1 becomes "_x0001_"; eight bytes hold the
    // seven characters and the terminator.
    std::snprintf(buffer, sizeof buffer, "_x%04X_", code);
    out.append(buffer);
}

// Text as XML character data. XML cannot carry most control characters nor
// U+FFFE/U+FFFF at all, and reads a CR as a line feed; the sheet's own escape
// keeps them.
std::string escape_text(std::string_view utf8) {
    const std::string s = text::valid_utf8(utf8);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '&') {
            out.append("&amp;");
        } else if (c == '<') {
            out.append("&lt;");
        } else if (c == '>') {
            out.append("&gt;");
        } else if (c == '\r') {
            out.append("&#13;");
        } else if (c < 0x20 && c != '\t' && c != '\n') {
            append_code(c, out);
        } else if (starts_escape(s, i)) {
            append_code('_', out);
        } else if (c == 0xEF && i + 2 < s.size() && s[i + 1] == '\xBF' &&
                   (s[i + 2] == '\xBE' || s[i + 2] == '\xBF')) {
            append_code(s[i + 2] == '\xBE' ? 0xFFFE : 0xFFFF, out);
            i += 2;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// Used by inline_cell to decide on xml:space="preserve"; only leading or trailing whitespace
// counts, and empty text never needs it.
bool needs_preserve(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !s.empty() && (space(s.front()) || space(s.back()));
}

}  // namespace

bool is_xml_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The attribute `name` of a start tag's text, found as an XML reader finds it.
std::optional<TagAttribute> find_tag_attribute(std::string_view tag, std::string_view name) {
    // Index 0 is the '<', so scanning from 1 skips the element name before any attribute is read.
    std::size_t i = 1;
    while (i < tag.size() && !is_xml_space(tag[i]) && tag[i] != '>' && tag[i] != '/')
        ++i;
    for (;;) {
        while (i < tag.size() && is_xml_space(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] == '>' || tag[i] == '/') return std::nullopt;
        const std::size_t begin = i;
        while (i < tag.size() && tag[i] != '=' && !is_xml_space(tag[i]))
            ++i;
        const std::string_view found = tag.substr(begin, i - begin);
        // Whitespace and '=' are skipped together, so a = 'x' is read like a="x"; whichever quote
        // character comes next is the one that must close the value.
        while (i < tag.size() && (is_xml_space(tag[i]) || tag[i] == '='))
            ++i;
        if (i >= tag.size()) return std::nullopt;
        const char quote = tag[i];
        const std::size_t close = tag.find(quote, i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        // Names compare byte for byte, prefix included; begin to end spans the name through the
        // closing quote, which with_attribute cuts out and replaces.
        if (found == name) return TagAttribute{begin, close + 1, tag.substr(i + 1, close - i - 1)};
        i = close + 1;
    }
}

// A start tag with its attribute `name` set to `value`, or dropped when
// `value` is empty; the rest of the tag as it was.
std::string with_attribute(std::string_view tag, std::string_view name, const std::string& value,
                           bool add) {
    const std::optional<TagAttribute> a = find_tag_attribute(tag, name);
    if (!a && add && !value.empty()) {
        // Before the tag's end, "/>" or ">".
        std::size_t end = tag.size() - (tag.ends_with("/>") ? 2 : 1);
        while (end > 0 && is_xml_space(tag[end - 1]))
            --end;
        return std::string(tag.substr(0, end)) + " " + std::string(name) + "=\"" + value + "\"" +
               std::string(tag.substr(end));
    }
    if (!a) return std::string(tag);
    std::string out(tag.substr(0, a->begin));
    // Dropping an attribute also drops the whitespace before it, so no double space is left in the
    // tag.
    if (value.empty()) {
        while (!out.empty() && is_xml_space(out.back()))
            out.pop_back();
    } else {
        out += std::string(name) + "=\"" + value + "\"";
    }
    out += tag.substr(a->end);
    return out;
}

// Bijective base 26: for 28, (28-1)%26=1 gives 'B', then (28-1)/26=1 gives 'A', so "AB"; zero or a
// negative column gives "".
std::string column_letters(int column) {
    std::string letters;
    for (; column > 0; column = (column - 1) / kLetters)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % kLetters));
    return letters;
}

// Reads the leading letters case-insensitively and stops at the first non-letter: "c5" gives 3,
// "AB12" gives 28; no letters or more than three give nullopt, and three letters reach at most
// 18278 ("ZZZ").
std::optional<int> column_of(std::string_view reference) {
    int column = 0;
    std::size_t letters = 0;
    for (char c : reference) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        if (++letters > kMaxColumnLetters) return std::nullopt;
        column = column * kLetters + (c - 'A' + 1);
    }
    if (letters == 0) return std::nullopt;
    return column;
}

namespace {

// A style of -1 leaves out the s attribute; the start tag is left open so each caller can finish
// it.
std::string cell_start(std::string_view prefix, int row, int column, int style) {
    std::string start =
        "<" + std::string(prefix) + "c r=\"" + column_letters(column) + std::to_string(row) + "\"";
    if (style >= 0) start += " s=\"" + std::to_string(style) + "\"";
    return start;
}

}  // namespace

std::string inline_cell(std::string_view prefix, int row, int column, std::string_view utf8,
                        int style) {
    const std::string p(prefix);
    std::string cell =
        cell_start(prefix, row, column, style) + " t=\"inlineStr\"><" + p + "is><" + p + "t";
    if (needs_preserve(utf8)) cell += " xml:space=\"preserve\"";
    cell += ">" + escape_text(utf8) + "</" + p + "t></" + p + "is></" + p + "c>";
    return cell;
}

std::string number_cell(std::string_view prefix, int row, int column, long long number, int style) {
    const std::string p(prefix);
    // No t attribute, so the v value is read as a number, such as a date's serial.
    return cell_start(prefix, row, column, style) + "><" + p + "v>" + std::to_string(number) +
           "</" + p + "v></" + p + "c>";
}

std::string empty_cell(std::string_view prefix, int row, int column, int style) {
    return cell_start(prefix, row, column, style) + "/>";
}

}  // namespace annotate
