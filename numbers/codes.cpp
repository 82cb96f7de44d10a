#include "numbers/codes.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace numbers {
namespace {

constexpr std::size_t kLongestKnownCode = 4;

// A code of up to four letters as one integer, so the look-up, made for
// every candidate, compares numbers rather than strings.
constexpr std::uint32_t packed(std::string_view letters) {
    std::uint32_t value = 0;
    for (char c : letters)
        value = value << 8 | static_cast<unsigned char>(c);
    return value;
}

// National, sector, local, group and the common foreign codes, sorted.
constexpr std::array<std::string_view, 60> kKnownCodes = {
    "ANSI", "AQ",  "ASTM", "BS", "CB", "CECS", "CH",  "CJ",  "CJJ", "DB",  "DBJ", "DIN",
    "DL",   "DZ",  "EN",   "FZ", "GA", "GB",   "GBJ", "GBZ", "GY",  "HB",  "HG",  "HJ",
    "IEC",  "ISO", "JB",   "JC", "JG", "JGJ",  "JIS", "JJ",  "JJF", "JJG", "JT",  "JTG",
    "JTJ",  "LD",  "LY",   "MH", "MT", "NB",   "NY",  "QB",  "QC",  "QX",  "SB",  "SH",
    "SJ",   "SL",  "SN",   "SY", "TB", "TD",   "TSG", "WH",  "WS",  "XF",  "YB",  "YD",
};

constexpr std::array<std::uint32_t, kKnownCodes.size()> packed_codes() {
    std::array<std::uint32_t, kKnownCodes.size()> out{};
    for (std::size_t i = 0; i < kKnownCodes.size(); ++i)
        out[i] = packed(kKnownCodes[i]);
    std::sort(out.begin(), out.end());
    return out;
}
constexpr std::array<std::uint32_t, kKnownCodes.size()> kPackedCodes = packed_codes();

static_assert(std::all_of(kKnownCodes.begin(), kKnownCodes.end(),
                          [](std::string_view c) { return c.size() <= kLongestKnownCode; }),
              "codes must fit the packed form");

}  // namespace

bool is_known_code(std::string_view letters) {
    if (letters.size() > kLongestKnownCode) return false;
    return std::binary_search(kPackedCodes.begin(), kPackedCodes.end(), packed(letters));
}

}  // namespace numbers
