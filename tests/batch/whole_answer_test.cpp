// The whole answer against the stand-in laid out as the site: 年版 numbers,
// editions listed as 即将实施, abolished standards, and replacements followed
// through detail pages (a chain, a loop, a dead link).
#include "tests/support/handler_fixture.h"

#include "batch/answer_note.h"
#include "batch/columns.h"

using namespace coretest;

namespace {

struct AnswerCase {
    const char* name;
    const char* typed;
    const char* status;
    const char* latest;          // column 4
    const char* note;            // answer_note, or the reason of a 未知 row ("" for none)
    const char* edition_status;  // 本版状态: the site's word for the typed edition
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class WholeAnswer : public HandlerTest, public ::testing::WithParamInterface<AnswerCase> {
  protected:
    WholeAnswer() { literal_ = false; }
};

TEST_P(WholeAnswer, StatusLatestEditionAndNote) {
    const AnswerCase& c = GetParam();
    import_bytes(std::string(c.typed) + "\r\n");
    run_batch("2");
    const stdcheck::Row row = list_->snapshot().at(0);
    EXPECT_EQ(text::gbk_to_utf8(row.cell(stdcheck::kColumnStatus)), c.status);
    EXPECT_EQ(text::gbk_to_utf8(row.cell(stdcheck::kColumnLatestNumber)), c.latest);
    const Text note =
        row.details.reason.empty() ? stdcheck::answer_note(row.details) : row.details.reason;
    EXPECT_EQ(text::gbk_to_utf8(note), c.note);
    EXPECT_EQ(text::gbk_to_utf8(row.details.edition_status), c.edition_status);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, WholeAnswer,
    ::testing::Values(
        AnswerCase{"revision_in_force", "GB 50011-2010", "现行", "GB 50011-2010(2016年版)",
                   "现行版本为 2016年版", "现行"},
        AnswerCase{"revision_typed", "GB 50011-2010（2016年版）", "现行", "GB 50011-2010(2016年版)",
                   "现行版本为 2016年版", "现行"},
        AnswerCase{"older_edition_of_a_revised_code", "GB 50011-2001", "有新标准",
                   "GB 50011-2010(2016年版)", "现行版本为 2016年版", "作废"},
        AnswerCase{"newer_edition_coming", "JGJ 130-2011", "现行", "JGJ 130-2011",
                   "新版本 JGJ 130-2026 将于 2027-06-01 实施", "现行"},
        AnswerCase{"the_coming_edition_typed", "JGJ 130-2026", "即将实施", "JGJ 130-2011",
                   "新版本 JGJ 130-2026 将于 2027-06-01 实施", "即将实施"},
        AnswerCase{"replaced_under_another_number", "GBJ 16-87", "有新标准", "GB 50016-2014",
                   "替代：GBJ 16-87 → GB 50016-2006 → GB 50016-2014", "作废"},
        // The site writes the withdrawn edition with its revision.
        AnswerCase{"withdrawn_revision_replaced", "GB 50045-95", "有新标准", "GB 50016-2014",
                   "替代：GB 50045-95(2005年版) → GB 50016-2014", "废止"},
        AnswerCase{"abolished", "JGJ 117-98", "已废止", "", "", "废止"},
        AnswerCase{"loop", "ZZ 9001-2001", "未知", "",
                   "替代关系循环：ZZ 9001-2001 → ZZ 9002-2002 → ZZ 9001-2001", "作废"},
        AnswerCase{"dead_detail_link", "ZZ 9003-2003", "未知", "",
                   "无法打开 ZZ 9004-2004 的详细页：查询失败：HTTP 404", "作废"},
        // Replaced by an edition that is itself replaced, by nothing the site names.
        AnswerCase{"chain_ends_neither_current_nor_withdrawn", "ZZ 9006-2006", "未知", "",
                   "网站未列出现行版本", "作废"}),
    [](const auto& info) { return std::string(info.param.name); });

// A row whose current edition is on its own page asks for no detail page; a
// replaced one asks each page of its chain once, however many rows share it.
TEST_F(HandlerTest, DetailPagesOnlyForRowsThatNeedThemOncePerBatch) {
    literal_ = false;
    import_bytes("GB 50016-2014\r\nJGJ 130-2011\r\nGBJ 16-87\r\nGBJ 16-87\r\n");
    run_batch("2");
    int details = 0;
    for (const auto& request : site_.requests())
        if (request.target.rfind("/detail/", 0) == 0) ++details;
    EXPECT_EQ(details, 2);  // GBJ 16-87's page and GB 50016-2006's, once each
}

}  // namespace
