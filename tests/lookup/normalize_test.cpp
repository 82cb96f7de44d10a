/*
 * Checks how a typed standard number is normalized and cut into a search keyword, and how title
 * words are percent-encoded for the site's GBK search form. normalize_number rewrites the caller's
 * variable in place and returns the new content. search_keyword normalizes its argument the same
 * way and returns a byte prefix of the result. The table pins down which characters are removed
 * and that GBK trail bytes are never taken for ASCII.
 */
#include <gtest/gtest.h>

#include "lookup/normalize.h"
#include "text/codepage.h"
#include "text/gbk.h"

using lookup::normalize_number;
using lookup::search_keyword;
using text::Text;

namespace {

// typed is what the caller passes in, normalized is what that same variable must hold afterwards,
// and keyword is what search_keyword returns.
struct NormalizeCase {
    const char* name;
    friend void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.name; }
    Text typed;
    Text normalized;
    Text keyword;
};

class SearchKeyword : public ::testing::TestWithParam<NormalizeCase> {};

// search_keyword gets the variable itself, so after the returned keyword is checked, the variable
// must now hold the normalized number.
TEST_P(SearchKeyword, LeavesNormalizedNumberInTheCallersVariable) {
    const NormalizeCase& c = GetParam();
    Text number = c.typed;
    EXPECT_EQ(search_keyword(number), c.keyword);
    EXPECT_EQ(number, c.normalized);
}

// Two-byte GBK characters spliced into cases: normalizing keeps the hyphen but removes the space,
// as it does an ASCII space.
const Text kFullWidthHyphen = "\xA3\xAD";
const Text kFullWidthSpace = "\xA1\xA1";

// The keyword is the normalized number less its last four bytes, or empty when four bytes or fewer
// remain. GBT500012010 has 12 bytes and gives GBT50001, A2010 gives A, and 2010 and GB give empty.
// Spaces, the full-width space and the nine characters of all_nine are removed, while tab, CR and
// LF stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchKeyword,
    ::testing::Values(
        NormalizeCase{"usual", "GB/T50001-2010", "GBT500012010", "GBT50001"},
        NormalizeCase{"trailing_space", "GB/T 50001-2010 ", "GBT500012010", "GBT50001"},
        NormalizeCase{"no_slash", "GB 50001-2010", "GB500012010", "GB50001"},
        NormalizeCase{"dotted_serial", "GB/T 1.1-2009", "GBT1.12009", "GBT1.1"},
        NormalizeCase{"jgj", "JGJ/T 98-2010", "JGJT982010", "JGJT98"},
        NormalizeCase{"full_width_hyphen_stays", "GB/T 50001" + kFullWidthHyphen + "2010",
                      "GBT50001" + kFullWidthHyphen + "2010", "GBT50001" + kFullWidthHyphen},
        NormalizeCase{"full_width_space_removed", "GB/T" + kFullWidthSpace + "50001-2010",
                      "GBT500012010", "GBT50001"},
        NormalizeCase{"year_only", "2010", "2010", ""},
        NormalizeCase{"five_bytes", "A2010", "A2010", "A"},
        NormalizeCase{"too_short", "GB", "GB", ""}, NormalizeCase{"empty", "", "", ""},
        NormalizeCase{"only_removed_characters", "///  ", "", ""},
        NormalizeCase{"all_nine", "a/b\\c|d*e?f:g,h-i\"j", "abcdefghij", "abcdef"},
        NormalizeCase{"tab_and_break_stay", "GB\t50001\r\n-2010", "GB\t50001\r\n2010",
                      "GB\t50001\r\n"},
        // 0x5C and 0x7C as trail bytes belong to their characters.
        NormalizeCase{"trail_backslash_kept",
                      "\xD5\x5C"
                      "2010",
                      "\xD5\x5C"
                      "2010",
                      "\xD5\x5C"},
        NormalizeCase{"trail_bar_kept",
                      "\xB0\x7C"
                      "-1",
                      "\xB0\x7C"
                      "1",
                      ""},
        // Cut by bytes: the keyword ends in a lone lead byte.
        NormalizeCase{"cut_inside_character",
                      "GB\xB0\xA1"
                      "abc",
                      "GB\xB0\xA1"
                      "abc",
                      "GB\xB0"}),
    [](const auto& info) { return std::string(info.param.name); });

// A second pass over an already normalized number changes nothing.
TEST(NormalizeNumber, ReturnsTheVariablesNewContentAndIsIdempotent) {
    Text number = "GB/T 50001-2010";
    const Text returned = normalize_number(number);
    EXPECT_EQ(returned, number);
    Text again = returned;
    EXPECT_EQ(normalize_number(again), returned);
}

// As a browser sends the site's GBK search form: only ASCII letters, digits
// and - _ . ~ stand for themselves.
TEST(TitleKeyword, IsTheWordsPercentEncoded) {
    const struct {
        const char* words;  // UTF-8
        const char* keyword;
    } cases[] = {
        {"建筑设计防火规范", "%BD%A8%D6%FE%C9%E8%BC%C6%B7%C0%BB%F0%B9%E6%B7%B6"},
        {"导则 第1部分", "%B5%BC%D4%F2%20%B5%DA1%B2%BF%B7%D6"},
        {"a&b#c%d+e?f=g", "a%26b%23c%25d%2Be%3Ff%3Dg"},
        {"Aa0-_.~", "Aa0-_.~"},
        {"a\x7f", "a%7F"},
    };
    // Each GBK byte outside the unreserved set becomes its own upper-case %XX, so a two-byte
    // character gives two escapes and a space gives %20. The UTF-8 input is printed on failure.
    for (const auto& c : cases) {
        EXPECT_EQ(lookup::title_keyword(text::utf8_to_gbk(c.words)), c.keyword) << c.words;
    }
}

}  // namespace
