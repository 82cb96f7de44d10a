// The site's text as the program shows, prints, keeps and exports it: the
// blanks the site leaves after a number, a title or a date taken off.
#pragma once

#include <string_view>

#include "text/text.h"

namespace lookup {

// `written` less its trailing spaces of every width: ASCII blanks (space,
// tab, line breaks), the full-width space (GBK A1A1), and a no-break space
// written as an entity (&nbsp;, &#160;, &#xA0;). Character-aligned: the
// second byte of a double-byte character is never taken for a blank.
std::string_view without_trailing_spaces(std::string_view written);

// The same, as a Text of its own.
text::Text shown_site_text(std::string_view written);

}  // namespace lookup
