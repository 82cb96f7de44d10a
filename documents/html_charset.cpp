#include "documents/html_charset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>

#include "text/iconv_loop.h"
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

const char* iconv_name(Charset charset) {
    return charset == Charset::kBig5 ? "BIG5" : charset == Charset::kGbk ? "CP936" : "UTF-8";
}

// `bytes` as UTF-8 from `charset`, with how many bytes began no character.
std::string decode(std::string_view bytes, Charset charset, std::size_t& errors) {
    errors = 0;
    std::string out;
    text::Iconv to_utf8("UTF-8", iconv_name(charset));
    to_utf8.append(bytes, out, bytes.size() * 2 + 16, [&](std::string_view, std::string& o) {
        ++errors;
        o.append(text::kUtf8Replacement);
        return std::size_t{1};
    });
    return out;
}

bool decodes(std::string_view bytes, Charset charset) {
    std::size_t errors = 0;
    decode(bytes, charset, errors);
    return errors == 0;
}

// Chinese text in UTF-8: ideographs, kana, CJK and full-width punctuation,
// dashes and quotes. GBK bytes that happen to be valid UTF-8 ("施水") read as
// other scripts' letters instead.
bool is_chinese_text(char32_t c) {
    return (c >= 0x2000 && c <= 0x206F) || (c >= 0x2E80 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE6F) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// A page in UTF-8, whatever it says, perhaps with a stray byte or two (a page
// cut and pasted together): its multibyte sequences outnumber its bad bytes
// many times over and mostly spell Chinese, where GBK or Big5 text forms few
// such sequences, many bad bytes, and letters of other scripts.
constexpr std::size_t kSequencesPerStrayByte = 16;

bool looks_like_utf8(std::string_view bytes) {
    std::size_t sequences = 0, chinese = 0, stray = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t width = text::utf8_sequence_at(bytes, i);
        if (width == 0) {
            ++stray;
            ++i;
            continue;
        }
        if (width > 1) {
            ++sequences;
            if (is_chinese_text(text::utf8_code_point(bytes, i, width))) ++chinese;
        }
        i += width;
    }
    return sequences > 0 && sequences >= stray * kSequencesPerStrayByte && chinese * 2 >= sequences;
}

std::optional<Charset> named_charset(std::string_view head) {
    const std::string named = meta_charset(head);
    if (named == "utf-8" || named == "utf8") return Charset::kUtf8;
    if (named == "gbk" || named == "gb2312" || named == "gb18030" || named == "x-gbk" ||
        named == "cp936")
        return Charset::kGbk;
    if (named == "big5" || named == "big5-hkscs" || named == "cp950" || named == "x-x-big5")
        return Charset::kBig5;
    return std::nullopt;
}

}  // namespace

std::string html_to_utf8(std::string_view bytes, Charset charset) {
    std::size_t errors = 0;
    return decode(bytes, charset, errors);
}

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
    const std::optional<Charset> named = named_charset(bytes.substr(0, kMetaSearch));
    if ((!named || named == Charset::kUtf8) && text::is_valid_utf8(bytes)) return Charset::kUtf8;
    if (looks_like_utf8(bytes)) return Charset::kUtf8;
    if (named && named != Charset::kUtf8 && decodes(bytes, *named)) return *named;
    if (decodes(bytes, Charset::kGbk)) return Charset::kGbk;
    return named.value_or(Charset::kGbk);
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
