/*
 * Normalizes a standard number in place by stripping punctuation and spaces, derives the search
 * keyword by dropping the trailing edition year, and percent-encodes title words byte by byte for
 * use in a search URL.
 */
#include "lookup/normalize.h"

#include <array>
#include <string_view>

namespace lookup {

using text::Text;

namespace {
constexpr std::array<std::string_view, 9> kStripCharacters = {"/", "\\", "|", "*", "?",
                                                              ":", ",",  "-", "\""};
}

Text normalize_number(Text& number) {
    for (std::string_view c : kStripCharacters) {
        // Every listed character is removed and spaces are stripped again on each pass; number
        // itself is overwritten, so callers see the change.
        number = text::replace_text(number, c, "", true);
        number = text::remove_spaces(number);
    }
    return number;
}

Text search_keyword(Text& number) {
    normalize_number(number);
    // "GB 50016-2014" normalizes to "GB500162014", and dropping the last four gives "GB50016".
    return text::left_text(number, text::text_length(number) - 4);
}

text::Text title_keyword(const text::Text& words) {
    // Each byte outside the unreserved set becomes '%' and two upper-case hex digits: a space
    // gives "%20", and a GBK byte 0xB1 gives "%B1".
    static constexpr char kHex[] = "0123456789ABCDEF";
    text::Text keyword;
    for (const char c : words) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            keyword += c;
        } else {
            keyword += '%';
            keyword += kHex[byte >> 4];
            keyword += kHex[byte & 0x0F];
        }
    }
    return keyword;
}

}  // namespace lookup
