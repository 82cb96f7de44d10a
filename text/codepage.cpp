#include "text/codepage.h"

#include <map>
#include <mutex>
#include <utility>

#include "text/iconv_loop.h"
#include "text/utf8.h"

namespace text {
namespace {

std::string iconv_name(int code_page) {
    switch (code_page) {
        case kCodePageUtf8:
            return "UTF-8";
        case kCodePageGbk:
            return "CP936";
        default:
            return "CP" + std::to_string(code_page);
    }
}

// One converter per direction and thread: an iconv_t keeps shift state and must
// not be shared between threads, and opening one costs more than a short
// conversion.
// The first use of a direction in the process also opens one converter that
// is never closed: its conversion module stays loaded, so a worker thread
// that ends (closing its own) never unloads a module while another thread
// loads one, nor makes the next thread load it again.
Iconv& converter(const std::string& from, const std::string& to) {
    thread_local std::map<std::pair<std::string, std::string>, Iconv> cache;
    const auto found = cache.find({from, to});
    if (found != cache.end()) return found->second;
    {
        static std::mutex mutex;
        // Never destroyed: threads may still convert while the program exits.
        static auto* const anchored = new std::map<std::pair<std::string, std::string>, Iconv>();
        std::lock_guard lock(mutex);
        anchored->try_emplace({from, to}, to.c_str(), from.c_str());
    }
    return cache.try_emplace({from, to}, to.c_str(), from.c_str()).first->second;
}

// Converts `in` whole; see Iconv::append for `on_error`.
template <typename OnError>
std::string convert(Iconv& cd, std::string_view in, OnError on_error) {
    std::string out;
    cd.append(in, out, in.size() * 2 + 16, on_error);
    return out;
}

constexpr char kReplacementUtf16[] = {'\xFD', '\xFF'};

constexpr char32_t kSoftHyphen = 0x00AD;
constexpr char32_t kNoBreakSpace = 0x00A0;
constexpr char32_t kFirstDash = 0x2010;  // hyphen .. horizontal bar
constexpr char32_t kLastDash = 0x2015;
constexpr char32_t kMinusSign = 0x2212;
constexpr char32_t kSmallEmDash = 0xFE58;
constexpr char32_t kSmallHyphenMinus = 0xFE63;
constexpr char32_t kFullWidthHyphenMinus = 0xFF0D;
constexpr char32_t kFirstSpace = 0x2002;  // en space .. zero width space
constexpr char32_t kLastSpace = 0x200B;
constexpr char32_t kNarrowNoBreakSpace = 0x202F;

}  // namespace

char gbk_stand_in(char32_t c) {
    if (c == kSoftHyphen || (c >= kFirstDash && c <= kLastDash) || c == kMinusSign ||
        c == kSmallEmDash || c == kSmallHyphenMinus || c == kFullWidthHyphenMinus)
        return '-';
    if (c == kNoBreakSpace || (c >= kFirstSpace && c <= kLastSpace) || c == kNarrowNoBreakSpace)
        return ' ';
    return '?';
}

Bytes multibyte_to_wide(std::string_view t, int code_page) {
    std::string wide = convert(converter(iconv_name(code_page), "UTF-16LE"), t,
                               [](std::string_view, std::string& out) {
                                   out.append(kReplacementUtf16, 2);
                                   return std::size_t{1};
                               });
    wide.append(2, '\0');
    return Bytes(std::move(wide));
}

Text wide_to_multibyte(const Bytes& wide, int code_page) {
    std::string_view units(wide.data(), wide.size() & ~std::size_t{1});
    for (std::size_t i = 0; i < units.size(); i += 2) {
        if (units[i] == '\0' && units[i + 1] == '\0') {
            units = units.substr(0, i);
            break;
        }
    }
    return convert(
        converter("UTF-16LE", iconv_name(code_page)), units,
        [](std::string_view rest, std::string& out) {
            // A surrogate pair is one character and one "?".
            if (rest.size() >= 4 && is_high_surrogate(utf16_unit(rest, 0, false)) &&
                is_low_surrogate(utf16_unit(rest, 2, false))) {
                out.push_back('?');
                return std::size_t{4};
            }
            out.push_back(rest.size() >= 2 ? gbk_stand_in(utf16_unit(rest, 0, false)) : '?');
            return std::size_t{2};
        });
}

Text utf8_to_gbk(std::string_view utf8) {
    return wide_to_multibyte(multibyte_to_wide(utf8));
}

std::string gbk_to_utf8(std::string_view gbk) {
    return convert(converter("CP936", "UTF-8"), gbk, [](std::string_view, std::string& out) {
        out.append("\xEF\xBF\xBD");
        return std::size_t{1};
    });
}

}  // namespace text
