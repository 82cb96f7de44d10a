#include <gtest/gtest.h>

#include "batch/classify.h"
#include "batch/edition_match.h"
#include "lookup/normalize.h"
#include "text/gbk.h"

namespace {

struct ClassifyCase {
    const char* name;
    text::Text column1;
    text::Text current;
    const char* status;  // UTF-8
    friend void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.name; }
};

class Classify : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(Classify, ByTheEditionYears) {
    text::Text number = GetParam().column1;
    lookup::search_keyword(number);  // leaves the normalized number, as the task does
    EXPECT_EQ(stdcheck::status_text(stdcheck::classify(GetParam().current, number)),
              text::utf8_to_gbk(GetParam().status));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Classify,
    ::testing::Values(
        ClassifyCase{"same_edition", "GB/T50001-2010", "GB/T 50001-2010", "现行"},
        ClassifyCase{"newer_edition", "GB/T50001-2001", "GB/T 50001-2010", "有新标准"},
        ClassifyCase{"typed_edition_later", "GB/T50001-2017", "GB/T 50001-2010", "未知"},
        ClassifyCase{"none_found", "GB/T50001-2010", "", "未知"},
        ClassifyCase{"no_year_reads_tail_as_number", "GB50001", "GB 50001-2011", "有新标准"},
        ClassifyCase{"typed_with_space", "GB/T 50001-2010", "GB/T 50001-2010", "现行"},
        ClassifyCase{"site_number_with_full_width_space", "GB/T50104-2010",
                     "GB/T 50104-2010\xA1\xA1", "现行"},
        ClassifyCase{"empty_row_nothing_found", "", "", "现行"},
        ClassifyCase{"empty_row_something_found", "", "GB 1-2020", "有新标准"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct EditionCase {
    const char* name;
    const char* typed;    // UTF-8, as a register cites it
    const char* current;  // UTF-8, the site's current edition
    const char* status;   // UTF-8
};

// The typed edition against the current one of the same standard, pinned on
// both sides: an older, equal and newer year, and within one year an older,
// equal and newer revision (年版), typed or not, written by the site or not.
TEST(ClassifyEdition, ByYearThenRevision) {
    const EditionCase cases[] = {
        {"older_year", "GB 50016-2006", "GB 50016-2014", "有新标准"},
        {"same_year", "GB 50016-2014", "GB 50016-2014", "现行"},
        {"newer_year", "GB 50016-2018", "GB 50016-2014", "未知"},
        {"two_digit_year_older", "GBJ 16-87", "GBJ 16-2014", "有新标准"},
        {"two_digit_year_same", "GB 50045-95", "GB 50045-1995", "现行"},
        {"older_revision_typed", "GB 50016-2014（2015年版）", "GB 50016-2014(2018年版)",
         "有新标准"},
        {"same_revision_typed", "GB 50016-2014（2018年版）", "GB 50016-2014(2018年版)", "现行"},
        {"newer_revision_typed", "GB 50016-2014（2020年版）", "GB 50016-2014(2018年版)", "现行"},
        {"no_revision_typed", "GB 50016-2014", "GB 50016-2014(2018年版)", "现行"},
        {"revision_typed_site_writes_none", "GB 50016-2014（2018年版）", "GB 50016-2014", "现行"},
        {"undated", "GB 50016", "GB 50016-2014", "现行"},
        {"site_number_unreadable", "GB 50016-2014", "见附件", "未知"},
    };
    for (const EditionCase& c : cases) {
        const auto typed = stdcheck::typed_number(text::utf8_to_gbk(c.typed));
        ASSERT_TRUE(typed.has_value()) << c.name;
        EXPECT_EQ(text::gbk_to_utf8(stdcheck::status_text(
                      stdcheck::classify_edition(*typed, text::utf8_to_gbk(c.current)))),
                  c.status)
            << c.name;
    }
}

}  // namespace
