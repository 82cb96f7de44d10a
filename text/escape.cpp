#include "text/escape.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "text/utf8.h"

namespace text {

namespace {

// How a control character is written out where a rule does not name it.
enum class ControlForm { kHex, kJson };

void append_control(std::string& out, unsigned code, ControlForm form) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, form == ControlForm::kHex ? "\\x%02X" : "\\u%04X", code);
    out += escaped;
}

// The C1 controls U+0080..U+009F are C2 80..C2 9F in UTF-8.
bool c1_control_at(std::string_view utf8, std::size_t i) {
    // The size test comes before the second byte is read, so a C2 at the very end of the text is
    // not taken for a C1 control.
    return static_cast<unsigned char>(utf8[i]) == 0xC2 && i + 1 < utf8.size() &&
           static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
}

// Escapes the controls of `utf8`; `named` writes the characters its rule
// names, given the text and the character's place in it (false for the
// others, which are escaped in `form` when controls, kept otherwise).
template <typename Named>
void escape_controls(std::string& out, std::string_view utf8, ControlForm form, Named named) {
    // Reserves only the unescaped size; escapes that lengthen the text grow the string as they go.
    out.reserve(out.size() + utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The callback sees each byte before the generic handling, so a rule can claim a control
        // such as tab or LF, or an ordinary character; a byte it claims is never escaped again.
        if (named(out, c, utf8, i)) continue;
        if (c < 0x20 || c == 0x7F) {
            append_control(out, c, form);
        } else if (c1_control_at(utf8, i)) {
            append_control(out, static_cast<unsigned char>(utf8[++i]), form);
        } else {
            // Every other byte, including each byte of a longer UTF-8 sequence, is copied
            // unchanged one at a time.
            out.push_back(static_cast<char>(c));
        }
    }
}

bool is_excel_escape(std::string_view s, std::size_t at) {
    constexpr std::size_t kLength = 7;  // _xHHHH_
    // `at` is below the size, so the subtraction cannot wrap; fewer than seven bytes left leaves
    // no room for _xHHHH_.
    if (s.size() - at < kLength || s[at] != '_' || s[at + 1] != 'x' || s[at + 6] != '_')
        return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(at) + 2,
                       s.begin() + static_cast<std::ptrdiff_t>(at) + 6,
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// The bytes that make a spreadsheet read a leading cell character as a formula, then the bytes
// that force a CSV field into quotes.
constexpr std::string_view kCsvFormulaLeads = "=+-@\t\r";
constexpr std::string_view kCsvQuoted = ",\"\r\n";
constexpr char kCsvTextMark = '\'';

}  // namespace

std::string escape_tsv_cell(std::string_view utf8) {
    std::string out;
    escape_controls(out, utf8, ControlForm::kHex,
                    [](std::string& o, unsigned char c, std::string_view, std::size_t) {
                        // The backslash is escaped too, so a literal backslash followed by t
                        // (a\tb) is written a\\tb and reads back differently from an escaped tab.
                        switch (c) {
                            case '\t':
                                o += "\\t";
                                return true;
                            case '\r':
                                o += "\\r";
                                return true;
                            case '\n':
                                o += "\\n";
                                return true;
                            case '\\':
                                o += "\\\\";
                                return true;
                            default:
                                return false;
                        }
                    });
    return out;
}

std::string escape_report(std::string_view utf8) {
    std::string out;
    escape_controls(out, utf8, ControlForm::kHex,
                    [](std::string& o, unsigned char c, std::string_view, std::size_t) {
                        // Only LF and tab are claimed; a CR, even inside CR LF, falls to the
                        // generic path, so a CR LF line end shows as \x0D before the LF.
                        if (c != '\n' && c != '\t') return false;
                        o.push_back(static_cast<char>(c));
                        return true;
                    });
    return out;
}

std::string escape_terminal(std::string_view utf8) {
    std::string out;
    escape_controls(out, utf8, ControlForm::kHex,
                    [](std::string& o, unsigned char c, std::string_view s, std::size_t i) {
                        // A CR is kept only when the next byte is LF; a lone CR would move the
                        // cursor back and let later text overwrite the line, so it becomes \x0D.
                        const bool line_end = c == '\r' && i + 1 < s.size() && s[i + 1] == '\n';
                        if (c != '\n' && c != '\t' && !line_end) return false;
                        o.push_back(static_cast<char>(c));
                        return true;
                    });
    return out;
}

std::string spreadsheet_text(std::string_view utf8) {
    std::string out;
    // Only the first byte is checked, and an empty text gets no mark. Example: -5 becomes '-5,
    // while a-5 is left as it is.
    if (!utf8.empty() && kCsvFormulaLeads.find(utf8.front()) != std::string_view::npos) {
        out.reserve(utf8.size() + 1);
        out.push_back(kCsvTextMark);
    }
    out.append(utf8);
    return out;
}

void append_csv_field(std::string& out, std::string_view utf8) {
    const std::string field = spreadsheet_text(utf8);
    // The test runs on the already marked field, so the added quote never causes quoting by
    // itself. Example: =1,2 becomes '=1,2, which holds a comma and is written inside double
    // quotes.
    if (field.find_first_of(kCsvQuoted) == std::string::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (const char c : field) {
        // Each quote is written twice, so the field a"b comes out as "a""b".
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void append_json_string(std::string& out, std::string_view utf8) {
    out.push_back('"');
    escape_controls(out, utf8, ControlForm::kJson,
                    [](std::string& o, unsigned char c, std::string_view, std::size_t) {
                        if (c != '"' && c != '\\') return false;
                        o.push_back('\\');
                        o.push_back(static_cast<char>(c));
                        return true;
                    });
    out.push_back('"');
}

std::string shown_path(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t width = utf8_sequence_at(bytes, i);
        const auto c = static_cast<unsigned char>(bytes[i]);
        // A width of 0 marks a byte outside well-formed UTF-8, and that one byte alone is escaped.
        // A GBK lead byte such as 0xB0, which cannot start a UTF-8 sequence, comes out as \xB0.
        if (width == 0 || c < 0x20 || c == 0x7F) {
            append_control(out, c, ControlForm::kHex);
            ++i;
        } else if (c1_control_at(bytes, i)) {
            // This test follows the width test, so here C2 and its second byte form a well-formed
            // pair; both are consumed and the second is written.
            append_control(out, static_cast<unsigned char>(bytes[i + 1]), ControlForm::kHex);
            i += 2;
        } else {
            // A well-formed sequence is copied whole, and the walk moves to the next sequence
            // start.
            out.append(bytes.substr(i, width));
            i += width;
        }
    }
    return out;
}

std::string escape_excel_text(std::string_view utf8) {
    std::string out;
    // Text that holds no "_x" cannot hold an escape, so it is returned as a copy without walking
    // it.
    if (utf8.find("_x") == std::string_view::npos) return std::string(utf8);
    out.reserve(utf8.size() + 14);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Only an underscore that opens a valid _xHHHH_ gets _x005F put in front, and the walk
        // goes on from the next byte. So _x0041_ is written _x005F_x0041_, which Excel reads back
        // as the literal text _x0041_.
        if (is_excel_escape(utf8, i)) out.append("_x005F");
        out.push_back(utf8[i]);
    }
    return out;
}

std::string escape_html(std::string_view utf8) {
    std::string out;
    escape_controls(out, utf8, ControlForm::kHex,
                    [](std::string& o, unsigned char c, std::string_view s, std::size_t i) {
                        switch (c) {
                            case '&':
                                o += "&amp;";
                                return true;
                            case '<':
                                o += "&lt;";
                                return true;
                            case '>':
                                o += "&gt;";
                                return true;
                            case '"':
                                o += "&quot;";
                                return true;
                            case '\'':
                                o += "&#39;";
                                return true;
                            case '\r':
                                // A line end as HTML reads it: CR LF or CR is LF.
                                if (i + 1 >= s.size() || s[i + 1] != '\n') o.push_back('\n');
                                return true;
                            case '\t':
                            case '\n':
                                o.push_back(static_cast<char>(c));
                                return true;
                            default:
                                return false;
                        }
                    });
    return out;
}

std::string escape_markdown_cell(std::string_view utf8) {
    std::string out;
    escape_controls(out, utf8, ControlForm::kHex,
                    [](std::string& o, unsigned char c, std::string_view s, std::size_t i) {
                        switch (c) {
                            case '&':
                                o += "&amp;";
                                return true;
                            case '<':
                                o += "&lt;";
                                return true;
                            case '>':
                                o += "&gt;";
                                return true;
                            case '\r':
                                // CR LF is one line end.
                                if (i + 1 >= s.size() || s[i + 1] != '\n') o += "<br>";
                                return true;
                            case '\n':
                                o += "<br>";
                                return true;
                            case '|':
                            case '\\':
                            case '*':
                            case '_':
                            case '`':
                            case '[':
                            case ']':
                            case '#':
                                // Each of these is written after a backslash, so a|b becomes a\|b
                                // and cannot close the cell.
                                o.push_back('\\');
                                o.push_back(static_cast<char>(c));
                                return true;
                            default:
                                return false;
                        }
                    });
    return out;
}

}  // namespace text
