#include "documents/html_charset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>

#include "text/utf8.h"

namespace documents {
namespace {

// A page names its charset in its head, which comes first.
constexpr std::size_t kMetaSearch = 4096;
// The longest reference decoded: "&#x10FFFF;" and the named ones below.
constexpr std::size_t kMaxReference = 12;
constexpr char32_t kReplacement = 0xFFFD;

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

// The charset a <meta> in `head` names, lowercased; "" when none does.
std::string meta_charset(std::string_view head) {
    const std::string lower_head = lowered(head);
    for (std::size_t at = lower_head.find("charset"); at != std::string::npos;
         at = lower_head.find("charset", at + 1)) {
        std::size_t i = at + 7;
        while (i < lower_head.size() && (lower_head[i] == ' ' || lower_head[i] == '=' ||
                                         lower_head[i] == '"' || lower_head[i] == '\''))
            ++i;
        std::size_t end = i;
        while (end < lower_head.size() &&
               (std::isalnum(static_cast<unsigned char>(lower_head[end])) ||
                lower_head[end] == '-' || lower_head[end] == '_'))
            ++end;
        if (end > i) return lower_head.substr(i, end - i);
    }
    return {};
}

// The named references a document written in Word or a web editor uses.
constexpr std::array<std::pair<std::string_view, char32_t>, 24> kNamed{{
    {"amp", '&'},      {"lt", '<'},        {"gt", '>'},       {"quot", '"'},      {"apos", '\''},
    {"nbsp", 0xA0},    {"ensp", 0x2002},   {"emsp", 0x2003},  {"thinsp", 0x2009}, {"ndash", 0x2013},
    {"mdash", 0x2014}, {"lsquo", 0x2018},  {"rsquo", 0x2019}, {"ldquo", 0x201C},  {"rdquo", 0x201D},
    {"middot", 0xB7},  {"hellip", 0x2026}, {"times", 0xD7},   {"divide", 0xF7},   {"deg", 0xB0},
    {"plusmn", 0xB1},  {"le", 0x2264},     {"ge", 0x2265},    {"copy", 0xA9},
}};

// A numeric reference's code point, or kReplacement for one that names no
// character (zero, a surrogate, past U+10FFFF).
char32_t numeric(std::string_view digits, int base) {
    std::uint32_t value = 0;
    for (const char c : digits) {
        const char l = lower(c);
        const std::uint32_t d = l >= 'a' ? static_cast<std::uint32_t>(l - 'a' + 10)
                                         : static_cast<std::uint32_t>(l - '0');
        value = value * static_cast<std::uint32_t>(base) + d;
        if (value > 0x10FFFF) return kReplacement;
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
    return value;
}

}  // namespace

Charset html_charset(std::string_view bytes, std::size_t& bom) {
    bom = 0;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bom = 3;
        return Charset::kUtf8;
    }
    if (bytes.starts_with("\xFF\xFE")) {
        bom = 2;
        return Charset::kUtf16Le;
    }
    if (bytes.starts_with("\xFE\xFF")) {
        bom = 2;
        return Charset::kUtf16Be;
    }
    const std::string named = meta_charset(bytes.substr(0, kMetaSearch));
    if (named == "utf-8" || named == "utf8") return Charset::kUtf8;
    if (named == "gbk" || named == "gb2312" || named == "gb18030" || named == "x-gbk" ||
        named == "cp936")
        return Charset::kGbk;
    return text::is_valid_utf8(bytes) ? Charset::kUtf8 : Charset::kGbk;
}

std::string decode_reference(std::string_view s, std::size_t& length) {
    length = 0;
    const std::size_t semicolon = s.substr(0, kMaxReference).find(';');
    if (s.empty() || s[0] != '&' || semicolon == std::string_view::npos || semicolon < 2) return {};
    const std::string_view body = s.substr(1, semicolon - 1);
    char32_t c = 0;
    if (body[0] == '#') {
        const bool hex = body.size() > 1 && lower(body[1]) == 'x';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) return {};
        for (const char d : digits)
            if (!(hex ? std::isxdigit(static_cast<unsigned char>(d))
                      : std::isdigit(static_cast<unsigned char>(d))))
                return {};
        c = numeric(digits, hex ? 16 : 10);
    } else {
        const auto named = std::find_if(kNamed.begin(), kNamed.end(),
                                        [&](const auto& entry) { return entry.first == body; });
        if (named == kNamed.end()) return {};
        c = named->second;
    }
    length = semicolon + 1;
    std::string out;
    text::append_utf8(c, out);
    return out;
}

}  // namespace documents
