/*
 * Escapes control bytes in UTF-8 text through one shared loop. Each public function passes a
 * lambda that writes by name, or keeps, the bytes it chooses. The loop escapes the remaining C0
 * controls, DEL and the two-byte C1 forms as \xNN. Every other byte, 0x80 and above included, is
 * copied unchanged, so multibyte characters pass through whole.
 */
#include "cli/terminal_text.h"

#include <cstdio>

namespace stdcheck {

namespace {

// "\\x%02X" gives four characters plus the terminator for any byte, so eight bytes are enough;
// 0x1B becomes \x1B.
void append_hex(std::string& out, unsigned code) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", code);
    out += hex;
}

// Escapes the controls of `utf8`; `named` writes the characters it knows by
// name, given the text and the character's place in it (returns false for the
// others, which are escaped or kept as they are).
template <typename Named>
std::string escape_controls(std::string_view utf8, Named named) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The callback runs before the generic tests, so what it writes by name or keeps (tab, LF,
        // backslash) is never escaped as \xNN.
        if (named(out, c, utf8, i)) continue;
        if (c < 0x20 || c == 0x7F) {
            append_hex(out, c);
        } else if (c == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // A C1 control is 0xC2 followed by 0x80..0x9F in UTF-8; only the second byte is shown
            // and i moves past both, so U+009B (C2 9B) becomes \x9B.
            append_hex(out, static_cast<unsigned char>(utf8[++i]));  // U+0080..U+009F
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

// Backslash is doubled so that an escaped tab, \t, cannot be confused with a cell that really held
// a backslash and a t.
std::string escape_cell(std::string_view utf8) {
    return escape_controls(utf8,
                           [](std::string& out, unsigned char c, std::string_view, std::size_t) {
                               switch (c) {
                                   case '\t':
                                       out += "\\t";
                                       return true;
                                   case '\r':
                                       out += "\\r";
                                       return true;
                                   case '\n':
                                       out += "\\n";
                                       return true;
                                   case '\\':
                                       out += "\\\\";
                                       return true;
                                   default:
                                       return false;
                               }
                           });
}

std::string escape_report(std::string_view utf8) {
    return escape_controls(utf8,
                           [](std::string& out, unsigned char c, std::string_view, std::size_t) {
                               // A CR is not kept here, so a CR LF pair comes out as \x0D followed
                               // by a real line break.
                               if (c != '\n' && c != '\t') return false;
                               out.push_back(static_cast<char>(c));
                               return true;
                           });
}

std::string escape_for_terminal(std::string_view utf8) {
    return escape_controls(
        utf8, [](std::string& out, unsigned char c, std::string_view s, std::size_t i) {
            // A CR is kept only when an LF follows it: "a\r\nb" stays as it is, while a lone CR
            // becomes \x0D and cannot move the cursor back over text already shown.
            const bool line_end = c == '\r' && i + 1 < s.size() && s[i + 1] == '\n';
            if (c != '\n' && c != '\t' && !line_end) return false;
            out.push_back(static_cast<char>(c));
            return true;
        });
}

}  // namespace stdcheck
