// A text list: one number per line. UTF-8 with or without a byte-order mark,
// UTF-16 LE or BE with one, else GBK when the bytes are not valid UTF-8. Lines
// end at CR LF, LF or CR; a final line break adds no line; empty lines stay as
// empty numbers. A character GBK lacks becomes "?". A line over kMaxListField
// is left out, and bytes that are no character of the file's encoding are
// dropped from their line; both are counted and noted with the line's place.
#pragma once

#include <string_view>

#include "lists/list_read.h"

namespace stdcheck {

ListRead read_text_list(std::string_view bytes);

}  // namespace stdcheck
