#include "numbers/standard_number.h"

#include <string_view>

#include "numbers/grammar.h"
#include "numbers/width.h"

namespace numbers {
namespace {

// The characters the list normalization removes from a number.
constexpr std::string_view kRemovedByNormalization = "/\\|*?:,-\" ";

// The code without the /T or /Z an edition may gain or lose; DB11/ as DB11.
std::string_view base_code(std::string_view code) {
    for (std::string_view suffix : {"/T", "/Z"}) {
        if (code.size() > suffix.size() && code.ends_with(suffix))
            return code.substr(0, code.size() - suffix.size());
    }
    if (code.ends_with('/')) code.remove_suffix(1);
    return code;
}

}  // namespace

namespace {

// The number that starts after leading spaces and ends at `end` or, when
// `revision_allowed`, after its revision; nothing but spaces after that.
std::optional<StandardNumber> parse_alone(std::string_view gbk, bool revision_allowed) {
    std::size_t begin = 0;
    while (begin < gbk.size() && fold_char(gbk, begin).c == ' ')
        begin += fold_char(gbk, begin).width;
    if (begin == gbk.size()) return std::nullopt;
    std::optional<StandardNumber> number(std::in_place);
    if (!match_number_at(gbk, begin, *number)) return std::nullopt;
    std::size_t rest = number->end;
    if (revision_allowed) read_revision(gbk, number->end, &rest);
    for (std::size_t i = rest; i < gbk.size(); i += fold_char(gbk, i).width) {
        if (fold_char(gbk, i).c != ' ') return std::nullopt;
    }
    return number;
}

}  // namespace

std::optional<StandardNumber> parse_standard_number(std::string_view gbk) {
    return parse_alone(gbk, false);
}

std::optional<StandardNumber> parse_site_number(std::string_view gbk) {
    return parse_alone(gbk, true);
}

bool same_edition(const StandardNumber& a, const StandardNumber& b) {
    return same_standard(a, b) && a.year == b.year;
}

text::Text search_keyword_of(const StandardNumber& number) {
    text::Text keyword;
    for (char c : number.code + number.serial) {
        if (kRemovedByNormalization.find(c) == std::string_view::npos) keyword += c;
    }
    return keyword;
}

bool same_standard(const StandardNumber& a, const StandardNumber& b) {
    return a.serial == b.serial && base_code(a.code) == base_code(b.code);
}

text::Text edition_key(const StandardNumber& number) {
    // No code, serial or year holds a space.
    return text::Text(base_code(number.code)) + ' ' + number.serial + ' ' + number.year;
}

}  // namespace numbers
