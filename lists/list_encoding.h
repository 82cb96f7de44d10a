// How a text list or table is encoded, and its pieces turned into GBK: the
// list readers split lines and fields on the file's own bytes first, so a GBK
// byte can never join two lines, and convert each piece afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/iconv_loop.h"
#include "text/text.h"

namespace stdcheck {

enum class ListEncoding { kUtf8, kGbk };

// A file's bytes in an encoding whose line breaks, quotes and separators are
// single ASCII bytes: the byte-order mark dropped, UTF-16 converted to UTF-8.
// Views into itself, so it stays where it was made.
class DecodedList {
  public:
    explicit DecodedList(std::string_view raw);
    DecodedList(const DecodedList&) = delete;
    DecodedList& operator=(const DecodedList&) = delete;

    std::string_view bytes() const { return bytes_; }
    ListEncoding encoding() const { return encoding_; }

  private:
    std::string converted_;  // a UTF-16 file as UTF-8
    std::string_view bytes_;
    ListEncoding encoding_ = ListEncoding::kUtf8;
};

// Pieces of one file into GBK. A character GBK lacks becomes
// text::gbk_stand_in of it, as text::utf8_to_gbk has it. Bytes that are no character of the piece's
// own encoding (a cut GBK character, malformed UTF-8, the U+FFFD that stands for an unreadable
// UTF-16 unit) are dropped, never passed on to join the characters around them into a number.
class GbkConverter {
  public:
    explicit GbkConverter(ListEncoding from);

    // Returns how many unreadable sequences were dropped.
    std::size_t append(std::string_view piece, text::Text& out);

  private:
    ListEncoding from_;
    text::Iconv to_gbk_;
};

}  // namespace stdcheck
