// Which encoding a text table or list is in, told one way for every reader and
// writer of one: its byte-order mark, else UTF-8 when the bytes are valid
// UTF-8, else GBK.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

enum class FileEncoding { kUtf8, kGbk, kUtf16Le, kUtf16Be };

struct DetectedEncoding {
    FileEncoding encoding = FileEncoding::kUtf8;
    std::size_t mark = 0;  // bytes of byte-order mark before the text
};

DetectedEncoding detect_encoding(std::string_view bytes);

}  // namespace text
