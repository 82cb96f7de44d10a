#include "lookup/site_text.h"

#include <algorithm>
#include <array>

namespace lookup {
namespace {

bool is_ascii_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The bytes a space at `i` takes (`i` a character start), 0 when none stands there.
std::size_t space_at(std::string_view s, std::size_t i) {
    if (is_ascii_blank(s[i])) return 1;
    if (s.substr(i, 2) == "\xA1\xA1") return 2;
    if (s[i] != '&') return 0;
    static constexpr std::array<std::string_view, 3> kEntities = {"&nbsp;", "&#160;", "&#xa0;"};
    for (std::string_view entity : kEntities) {
        if (text::same_ignoring_case(s.substr(i, entity.size()), entity)) return entity.size();
    }
    return 0;
}

}  // namespace

std::string_view without_trailing_spaces(std::string_view written) {
    // Where the trailing run starts can only be told by walking forward.
    std::size_t end = 0;
    for (std::size_t i = 0; i < written.size();) {
        if (const std::size_t w = space_at(written, i); w != 0) {
            i += w;
            continue;
        }
        i = std::min(written.size(), i + text::char_width(written[i]));
        end = i;
    }
    return written.substr(0, end);
}

text::Text shown_site_text(std::string_view written) {
    return text::Text(without_trailing_spaces(written));
}

}  // namespace lookup
