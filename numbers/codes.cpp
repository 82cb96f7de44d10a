#include "numbers/codes.h"

#include <algorithm>
#include <array>

namespace numbers {
namespace {

// National, sector, local, group and the common foreign codes, sorted.
constexpr std::array<std::string_view, 60> kKnownCodes = {
    "ANSI", "AQ",  "ASTM", "BS", "CB", "CECS", "CH",  "CJ",  "CJJ", "DB",  "DBJ", "DIN",
    "DL",   "DZ",  "EN",   "FZ", "GA", "GB",   "GBJ", "GBZ", "GY",  "HB",  "HG",  "HJ",
    "IEC",  "ISO", "JB",   "JC", "JG", "JGJ",  "JIS", "JJ",  "JJF", "JJG", "JT",  "JTG",
    "JTJ",  "LD",  "LY",   "MH", "MT", "NB",   "NY",  "QB",  "QC",  "QX",  "SB",  "SH",
    "SJ",   "SL",  "SN",   "SY", "TB", "TD",   "TSG", "WH",  "WS",  "XF",  "YB",  "YD",
};
static_assert(std::is_sorted(kKnownCodes.begin(), kKnownCodes.end()), "binary_search needs order");

}  // namespace

bool is_known_code(std::string_view letters) {
    return std::binary_search(kKnownCodes.begin(), kKnownCodes.end(), letters);
}

}  // namespace numbers
