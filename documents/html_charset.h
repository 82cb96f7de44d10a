// Which encoding an HTML page is written in, and its character references.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace documents {

enum class Charset { kUtf8, kGbk, kUtf16Le, kUtf16Be };

// From a byte order mark, else a <meta> charset near the top, else UTF-8 when
// the bytes are valid UTF-8 and GBK when not. `bom` is the mark's length.
Charset html_charset(std::string_view bytes, std::size_t& bom);

// The character reference at the start of `s` ("&amp;", "&#21512;", "&#x5408;")
// as UTF-8, with `length` the bytes it took; "" when `s` opens none, so the
// '&' stands for itself.
std::string decode_reference(std::string_view s, std::size_t& length);

}  // namespace documents
