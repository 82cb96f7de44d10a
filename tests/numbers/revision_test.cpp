// Revisions written after a number: recognized with the edition unchanged,
// read from the site's numbers, told apart from one another.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "numbers/recognize.h"
#include "numbers/revision.h"
#include "numbers/standard_number.h"
#include "text/gbk.h"

namespace {

using numbers::Revision;
using numbers::RevisionKind;
using numbers::StandardNumber;

// One form of a number followed by a revision: the UTF-8 line, the edition text recognize must
// return, and the revision kind and year expected beside it. The kNone cases carry an empty year,
// so they check that nothing after the number is read as a revision.
struct RevisionCase {
    const char* name;
    const char* utf8;
    const char* text;  // the edition as recognized
    RevisionKind kind;
    const char* year;
    friend void PrintTo(const RevisionCase& c, std::ostream* os) { *os << c.name; }
};

class WrittenRevision : public ::testing::TestWithParam<RevisionCase> {};

TEST_P(WrittenRevision, IsReadBesideAnUnchangedEdition) {
    const RevisionCase& c = GetParam();
    // The input is converted to GBK before recognizing, so the begin and end offsets checked below
    // count GBK bytes, not UTF-8 ones.
    const text::Text line = text::utf8_to_gbk(c.utf8);
    const auto got = numbers::recognize(line);
    // ASSERT ends the case when the count is wrong, so got[0] below is never read from an empty
    // result.
    ASSERT_EQ(got.size(), 1u) << c.utf8;
    EXPECT_EQ(got[0].text, c.text);
    // The Revision is compared whole, kind and year together, so a year read in a kNone case fails
    // just as a wrong kind would.
    EXPECT_EQ(got[0].revision, (Revision{c.kind, c.year}));
    // The number's bytes end before the revision: marks and write-backs keep
    // pointing at the edition.
    EXPECT_EQ(line.substr(got[0].begin, got[0].end - got[0].begin).find('('), std::string::npos);
}

// The inputs are ASCII or full-width brackets, no brackets, spaces inside brackets, full-width
// digits and an unclosed bracket, and each gives the same year. A title, a bare year in brackets,
// a five-digit year or an undated number all give kNone: "GB 50016（2018年版）" yields "GB 50016" with
// no revision.
INSTANTIATE_TEST_SUITE_P(
    Forms, WrittenRevision,
    ::testing::Values(
        RevisionCase{"ascii_brackets", "GB 50016-2014(2018年版)", "GB 50016-2014",
                     RevisionKind::kEdition, "2018"},
        RevisionCase{"full_width_brackets", "GB 50016-2014（2018年版）", "GB 50016-2014",
                     RevisionKind::kEdition, "2018"},
        RevisionCase{"bare", "GB 50016-2014 2018年版", "GB 50016-2014", RevisionKind::kEdition,
                     "2018"},
        RevisionCase{"partial", "GB 50016-2014 2018年局部修订", "GB 50016-2014",
                     RevisionKind::kPartial, "2018"},
        RevisionCase{"partial_bracketed_spaced", "JGJ 130-2011 （ 2018年局部修订 ）",
                     "JGJ 130-2011", RevisionKind::kPartial, "2018"},
        RevisionCase{"two_digit_year", "GB 50045-95(2005年版)", "GB 50045-95",
                     RevisionKind::kEdition, "2005"},
        RevisionCase{"full_width_digits", "GB 50016-2014（２０１８年版）", "GB 50016-2014",
                     RevisionKind::kEdition, "2018"},
        RevisionCase{"unclosed", "GB 50016-2014（2018年版", "GB 50016-2014", RevisionKind::kEdition,
                     "2018"},
        RevisionCase{"title_after", "GB 50016-2014 建筑设计防火规范", "GB 50016-2014",
                     RevisionKind::kNone, ""},
        RevisionCase{"year_only", "GB 50016-2014 (2018)", "GB 50016-2014", RevisionKind::kNone, ""},
        RevisionCase{"five_digits", "GB 50016-2014 (20180年版)", "GB 50016-2014",
                     RevisionKind::kNone, ""},
        RevisionCase{"undated", "GB 50016（2018年版）", "GB 50016", RevisionKind::kNone, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A nullopt text means parse_site_number must refuse the whole line, and kind is then never
// checked.
struct SiteCase {
    const char* name;
    const char* utf8;
    std::optional<std::string> text;
    RevisionKind kind;
    friend void PrintTo(const SiteCase& c, std::ostream* os) { *os << c.name; }
};

class SiteNumber : public ::testing::TestWithParam<SiteCase> {};

TEST_P(SiteNumber, IsOneNumberAndItsRevision) {
    const SiteCase& c = GetParam();
    // parse_site_number takes a whole line as one number, optionally followed by a revision and
    // trailing spaces. The "trailing_space" case ends in a full-width space. Anything else after
    // the number, even after a revision, makes it return nothing.
    const auto got = numbers::parse_site_number(text::utf8_to_gbk(c.utf8));
    ASSERT_EQ(got.has_value(), c.text.has_value()) << c.utf8;
    // When a refusal was expected and got, there is nothing left to compare.
    if (!got) return;
    EXPECT_EQ(got->text, *c.text);
    EXPECT_EQ(got->revision.kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteNumber,
    ::testing::Values(
        SiteCase{"plain", "GB 50016-2014", "GB 50016-2014", RevisionKind::kNone},
        SiteCase{"revision", "GB 50016-2014(2018年版)", "GB 50016-2014", RevisionKind::kEdition},
        SiteCase{"trailing_space", "GB/T 50104-2010　", "GB/T 50104-2010", RevisionKind::kNone},
        SiteCase{"partial", "JGJ 130-2011 2018年局部修订 ", "JGJ 130-2011", RevisionKind::kPartial},
        SiteCase{"something_after_the_revision", "GB 50016-2014(2018年版) 建筑", std::nullopt,
                 RevisionKind::kNone},
        SiteCase{"title_after", "GB 50016-2014 建筑设计防火规范", std::nullopt,
                 RevisionKind::kNone}),
    [](const auto& info) { return std::string(info.param.name); });

// The same text that parse_site_number reads as the "revision" case gives nothing here, so
// revisions are accepted only by parse_site_number.
TEST(SiteNumber, TheWindowsParseStillRefusesARevision) {
    EXPECT_FALSE(numbers::parse_standard_number(GBK("GB 50016-2014(2018年版)")).has_value());
}

// A line that fails to parse becomes a default StandardNumber instead of failing here, so the
// failure shows in the comparisons that use it.
StandardNumber site(const char* utf8) {
    return numbers::parse_site_number(text::utf8_to_gbk(utf8)).value_or(StandardNumber{});
}

// same_edition compares the number up to its year and ignores the revision. The Revision values
// still differ: none differs from an edition, and an edition from a partial revision. Years 2014
// and 2006 make different editions.
TEST(SameEdition, IgnoresTheRevisionWhichStillTellsThemApart) {
    const StandardNumber typed = site("GB 50016-2014");
    const StandardNumber listed = site("GB 50016-2014(2018年版)");
    const StandardNumber partial = site("GB 50016-2014 2018年局部修订");
    const StandardNumber older = site("GB 50016-2006");
    EXPECT_TRUE(numbers::same_edition(typed, listed));
    EXPECT_TRUE(numbers::same_edition(listed, partial));
    EXPECT_FALSE(numbers::same_edition(typed, older));
    EXPECT_NE(listed.revision, partial.revision);
    EXPECT_NE(typed.revision, listed.revision);
}

// revision_text writes the year and then the kind's words, in GBK: kEdition with "2018" gives
// "2018年版". A default Revision gives the empty string.
TEST(RevisionText, WritesTheYearAndTheKind) {
    EXPECT_EQ(numbers::revision_text(site("GB 50016-2014(2018年版)").revision), GBK("2018年版"));
    EXPECT_EQ(numbers::revision_text(site("GB 50016-2014 2018年局部修订").revision),
              GBK("2018年局部修订"));
    EXPECT_EQ(numbers::revision_text(Revision{}), "");
}

}  // namespace
