/*
 * Checks how standard numbers are read from GBK text, turned into search keywords and compared
 * across editions. recognize finds numbers inside a line and reports their byte span.
 * parse_standard_number accepts a line only when, once trimmed, it is exactly one number.
 * search_keyword_of must give the same keyword as lookup::search_keyword applied to the number's
 * text, and same_standard matches code and serial whatever the year or the way they are written.
 * Every case is written in UTF-8 and converted with text::utf8_to_gbk first, so all texts and
 * offsets are GBK.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "lookup/normalize.h"
#include "numbers/recognize.h"
#include "numbers/standard_number.h"
#include "text/gbk.h"

namespace {

using numbers::parse_standard_number;
using numbers::StandardNumber;
using text::Text;

// A case that is only a label for the test name and the line, written in UTF-8.
struct NamedText {
    const char* name;
    const char* utf8;
    friend void PrintTo(const NamedText& c, std::ostream* os) { *os << c.name; }
};

// A line that is exactly a dated number as the window writes it is recognized
// as itself, so the keyword the list normalization gives stays byte for byte.
class WindowFormatLine : public ::testing::TestWithParam<NamedText> {};

TEST_P(WindowFormatLine, IsItsOwnNumberAndKeepsItsKeyword) {
    const Text line = text::utf8_to_gbk(GetParam().utf8);
    const std::vector<StandardNumber> got = numbers::recognize(line);
    ASSERT_EQ(got.size(), 1u);
    // The recognized text must be the whole line, spaces included, and its span must run from byte
    // 0 to the end: "GB 50009 - 2012" keeps the spaces around its dash.
    EXPECT_EQ(got[0].text, line);
    EXPECT_EQ(got[0].begin, 0u);
    EXPECT_EQ(got[0].end, line.size());
    Text written = line;
    Text recognized = got[0].text;
    EXPECT_EQ(lookup::search_keyword(recognized), lookup::search_keyword(written));
    // The keyword built from the parsed number must match the normalization of its text, so the
    // two ways of forming a keyword cannot drift apart.
    EXPECT_EQ(numbers::search_keyword_of(got[0]), lookup::search_keyword(recognized));
}

// The forms are no space before the serial, a dotted serial, a T/ group prefix, a DB code with
// region digits, a lettered serial with an inner dash, and spaces around the year's dash.
INSTANTIATE_TEST_SUITE_P(Lines, WindowFormatLine,
                         ::testing::Values(NamedText{"national_recommended", "GB/T50001-2010"},
                                           NamedText{"sector_spaced", "JGJ/T 3-2010"},
                                           NamedText{"national_spaced", "GB 50016-2014"},
                                           NamedText{"dotted_serial", "GB/T 1.1-2009"},
                                           NamedText{"group", "T/CECS 10-2019"},
                                           NamedText{"local", "DB11/T 1234-2015"},
                                           NamedText{"lettered_serial", "JTG/T B02-01-2008"},
                                           NamedText{"local_inner_dash", "DBJ15-31-2016"},
                                           NamedText{"spaced_year_dash", "GB 50009 - 2012"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ParseCase {
    const char* name;
    const char* utf8;
    std::optional<std::string> text;  // nullopt: not a number
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class ParseStandardNumber : public ::testing::TestWithParam<ParseCase> {};

// has_value is asserted first, so *c.text is read only when a number was both expected and found.
TEST_P(ParseStandardNumber, TakesExactlyOneNumber) {
    const ParseCase& c = GetParam();
    const std::optional<StandardNumber> got = parse_standard_number(text::utf8_to_gbk(c.utf8));
    ASSERT_EQ(got.has_value(), c.text.has_value());
    if (got) {
        EXPECT_EQ(got->text, *c.text);
    }
}

// Surrounding ASCII and full-width spaces are trimmed, and full-width characters become ASCII with
// no space added: "ＧＢ５０００９－２０１２" gives "GB50009-2012". Empty or blank lines, a title after the
// number, a list number before it, two numbers, and a word followed by digits ("HTTP 400") are all
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseStandardNumber,
    ::testing::Values(ParseCase{"site_form", "GB/T 50001-2017", "GB/T 50001-2017"},
                      ParseCase{"surrounding_spaces", "  GB 50016-2014　", "GB 50016-2014"},
                      ParseCase{"full_width", "ＧＢ５０００９－２０１２", "GB50009-2012"},
                      ParseCase{"undated", "GB 50016", "GB 50016"},
                      ParseCase{"empty", "", std::nullopt},
                      ParseCase{"spaces_only", "   ", std::nullopt},
                      ParseCase{"title_after", "GB 50016-2014 建筑设计防火规范", std::nullopt},
                      ParseCase{"list_number_before", "1. GB 50016-2014", std::nullopt},
                      ParseCase{"two_numbers", "GB 50016-2014 GB 50222-2017", std::nullopt},
                      ParseCase{"word", "HTTP 400", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Records a failure without stopping the test when the text does not parse, then returns a default
// StandardNumber so the caller's check still runs.
StandardNumber parsed(const char* utf8) {
    std::optional<StandardNumber> n = parse_standard_number(text::utf8_to_gbk(utf8));
    EXPECT_TRUE(n.has_value()) << utf8;
    return n.value_or(StandardNumber{});
}

struct KeywordCase {
    const char* name;
    const char* utf8;
    const char* keyword;
    friend void PrintTo(const KeywordCase& c, std::ostream* os) { *os << c.name; }
};

class SearchKeywordOf : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(SearchKeywordOf, RemovesSeparatorsAsTheNormalizationDoes) {
    EXPECT_EQ(numbers::search_keyword_of(parsed(GetParam().utf8)), GetParam().keyword);
}

// The keyword drops spaces, slashes, the year (four or two digits) and the dashes inside the
// serial, but keeps a dot. "GB/T 1.1-2009" gives "GBT1.1" and "JTG/T B02-01" gives "JTGTB0201".
// Full-width lowercase input comes out as ASCII uppercase.
INSTANTIATE_TEST_SUITE_P(Cases, SearchKeywordOf,
                         ::testing::Values(KeywordCase{"slash", "GB/T 50001-2010", "GBT50001"},
                                           KeywordCase{"undated", "GB 50016", "GB50016"},
                                           KeywordCase{"two_digit_year", "GBJ 16-87", "GBJ16"},
                                           KeywordCase{"dot_kept", "GB/T 1.1-2009", "GBT1.1"},
                                           KeywordCase{"inner_dash", "JTG/T B02-01", "JTGTB0201"},
                                           KeywordCase{"group", "T/CECS 10-2019", "TCECS10"},
                                           KeywordCase{"full_width_lowercase",
                                                       "ｇｂ／ｔ　５０００１", "GBT50001"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SameCase {
    const char* name;
    const char* a;
    const char* b;
    bool same;
    friend void PrintTo(const SameCase& c, std::ostream* os) { *os << c.name; }
};

class SameStandard : public ::testing::TestWithParam<SameCase> {};

TEST_P(SameStandard, ComparesCodeAndSerial) {
    const SameCase& c = GetParam();
    const StandardNumber a = parsed(c.a), b = parsed(c.b);
    // Each pair is compared in both orders, so same_standard is also checked to be symmetric.
    EXPECT_EQ(numbers::same_standard(a, b), c.same);
    EXPECT_EQ(numbers::same_standard(b, a), c.same);
}

// These pairs match: different editions, undated against dated, full-width against ASCII, and a /T
// or /Z gained or lost. These do not: another serial, a serial that is only a prefix (5001 against
// 50016), another code, T/CECS against CECS, another region number after DB, and GBZ against GB/Z.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameStandard,
    ::testing::Values(
        SameCase{"editions", "GB 50016-2006", "GB 50016-2014", true},
        SameCase{"dated_and_undated", "GB 50016", "GB 50016-2014", true},
        SameCase{"written_differently", "ＧＢ／Ｔ５０００１－２０１０", "GB/T 50001-2017", true},
        SameCase{"gained_t", "GB 50001-2001", "GB/T 50001-2017", true},
        SameCase{"lost_z", "GB/Z 17626-2008", "GB 17626-2016", true},
        SameCase{"local_gained_t", "DB11/ 1025-2013", "DB11/T 1025-2020", true},
        SameCase{"other_serial", "GB 50016-2014", "GB 50017-2014", false},
        SameCase{"serial_prefix", "GB 5001-2014", "GB 50016-2014", false},
        SameCase{"other_code", "GB 50016-2014", "JGJ 50016-2014", false},
        SameCase{"group_and_association", "T/CECS 10-2019", "CECS 10:2005", false},
        SameCase{"other_local_region", "DB11/T 1234-2015", "DB31/T 1234-2015", false},
        SameCase{"occupational_code_is_not_a_guide", "GBZ 2.1-2019", "GB/Z 2.1-2019", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
