/*
 * Picks a file's encoding by testing the UTF-8 mark before the two UTF-16 marks, returning the
 * mark's length so readers skip it; text without a mark is UTF-8 when it validates, else GBK, with
 * no mark to skip.
 */
#include "text/encoding.h"

#include "text/utf8.h"

namespace text {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

}  // namespace

DetectedEncoding detect_encoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Mark)) return {FileEncoding::kUtf8, kUtf8Mark.size()};
    if (bytes.starts_with(kUtf16LeMark)) return {FileEncoding::kUtf16Le, kUtf16LeMark.size()};
    if (bytes.starts_with(kUtf16BeMark)) return {FileEncoding::kUtf16Be, kUtf16BeMark.size()};
    return {is_valid_utf8(bytes) ? FileEncoding::kUtf8 : FileEncoding::kGbk, 0};
}

}  // namespace text
