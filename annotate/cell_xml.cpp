#include "annotate/cell_xml.h"

#include <cstdio>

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
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
    for (std::size_t k = 2; k < 6; ++k) {
        if (!is_hex(s[i + k])) return false;
    }
    return true;
}

void append_code(unsigned code, std::string& out) {
    char buffer[8];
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

bool needs_preserve(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !s.empty() && (space(s.front()) || space(s.back()));
}

}  // namespace

std::string column_letters(int column) {
    std::string letters;
    for (; column > 0; column = (column - 1) / kLetters)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % kLetters));
    return letters;
}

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

std::string inline_cell(std::string_view prefix, int row, int column, std::string_view utf8) {
    const std::string p(prefix);
    std::string cell = "<" + p + "c r=\"" + column_letters(column) + std::to_string(row) +
                       "\" t=\"inlineStr\"><" + p + "is><" + p + "t";
    if (needs_preserve(utf8)) cell += " xml:space=\"preserve\"";
    cell += ">" + escape_text(utf8) + "</" + p + "t></" + p + "is></" + p + "c>";
    return cell;
}

}  // namespace annotate
