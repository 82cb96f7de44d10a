// Which encoding an HTML page is written in, and its character references.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace documents {

enum class Charset { kUtf8, kGbk, kUtf16Le, kUtf16Be, kBig5 };

// Found from the bytes, not trusted from the page: a byte order mark; else
// UTF-8 when the bytes are UTF-8 and no <meta> near the top names another
// charset, or when they are Chinese in UTF-8 (all of them, or all but a
// stray few) whatever it names; else the charset the <meta> names (GBK,
// Big5) when it reads the bytes; else GBK when that does; else what the page
// names, or GBK. `bom` is the mark's length.
Charset html_charset(std::string_view bytes, std::size_t& bom);

// `bytes` in `charset` (not UTF-16) as UTF-8; each byte that begins no
// character of it as U+FFFD.
std::string html_to_utf8(std::string_view bytes, Charset charset);

// The character reference at the start of `s` ("&amp;", "&#21512;", "&#x5408;")
// as UTF-8, with `length` the bytes it took; "" when `s` opens none, so the
// '&' stands for itself.
std::string decode_reference(std::string_view s, std::size_t& length);

}  // namespace documents
