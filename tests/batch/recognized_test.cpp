// Rows checked by the standard number recognized in them: the current edition
// of that very standard, never a look-alike the site lists first.
#include <gtest/gtest.h>

#include "batch/batch.h"
#include "tests/support/handler_fixture.h"

using namespace coretest;

namespace {

using search_site::FaultKind;

// One expected outcome per row. status and reason are UTF-8 and converted before comparison, while
// latest is compared byte for byte with the cell, so it should hold only ASCII, as every case here
// does.
struct RecognizedCase {
    const char* name;
    const char* line;
    const char* status;  // UTF-8
    const char* latest;
    const char* reason;  // UTF-8; "" for a row that is not 未知
    friend void PrintTo(const RecognizedCase& c, std::ostream* os) { *os << c.name; }
};

// Fixture for the recognized-number cases. It runs with literal_ cleared, so the row is judged by
// the standard number recognized in it; the last test in the file shows the default keeping the
// page's first current edition instead.
class Recognized : public HandlerTest, public ::testing::WithParamInterface<RecognizedCase> {
  protected:
    void SetUp() override {
        // The base SetUp runs first, so clearing literal_ afterwards is what leaves it false for
        // each case.
        HandlerTest::SetUp();
        literal_ = false;
    }
};

TEST_P(Recognized, RowTakesItsOwnStandardsCurrentEdition) {
    const RecognizedCase& c = GetParam();
    // Only the query for GB50009 answers with status 400. Every other case queries a different key
    // and is unaffected, while client_error_says_its_status gets 未知 with the reason 查询失败：HTTP 400.
    site_.set_fault("GB50009", {FaultKind::kStatus, 0, 400, -1, false});
    import_bytes(c.line);
    run_batch();
    // Cells hold GBK, so the expected status is converted with gbk() before the comparison.
    EXPECT_EQ(cell(0, stdcheck::kColumnStatus), gbk(c.status));
    EXPECT_EQ(cell(0, stdcheck::kColumnLatestNumber), c.latest);
    EXPECT_EQ(text::gbk_to_utf8(list_->snapshot().at(0).details.reason), c.reason);
}

// code_gained_t shows the same standard under a new prefix: GB 50001-2001 is matched to GB/T
// 50001-2017 and marked 有新标准. title_and_note_around_it shows the 《》 title and （2018年版） note being
// dropped around GB 50016-2014.
INSTANTIATE_TEST_SUITE_P(
    Cases, Recognized,
    ::testing::Values(
        RecognizedCase{"look_alike_listed_first", "JGJ 3-2010", "现行", "JGJ 3-2010", ""},
        RecognizedCase{"code_gained_t", "GB 50001-2001", "有新标准", "GB/T 50001-2017", ""},
        RecognizedCase{"undated_reads_the_current_edition", "GB 50016", "现行", "GB 50016-2014",
                       ""},
        RecognizedCase{"title_and_note_around_it", "《建筑设计防火规范》GB 50016-2014（2018年版）",
                       "现行", "GB 50016-2014", ""},
        RecognizedCase{"client_error_says_its_status", "GB 50009-2012", "未知", "",
                       "查询失败：HTTP 400"}),
    [](const auto& info) { return std::string(info.param.name); });

// The only listing under JGJ3 is JGJ 33-2012. With literal_ cleared, that look-alike is refused
// for JGJ 3-2010, so the latest column stays empty and the reason names the look-alike.
TEST_F(HandlerTest, APageListingOnlyALookAlikeNamesIt) {
    search_site::SearchSite::Options options;
    options.fixtures = {{"JGJ3", "JGJ 33-2012", "建筑机械使用安全技术规程", "2012-05-03",
                         "住房和城乡建设部", "现行"}};
    search_site::SearchSite only_look_alike(options);
    runtime_.site().set_host(only_look_alike.host());
    literal_ = false;
    import_bytes("JGJ 3-2010");
    run_batch();
    EXPECT_EQ(cell(0, stdcheck::kColumnStatus), gbk("未知"));
    EXPECT_EQ(cell(0, stdcheck::kColumnLatestNumber), "");
    EXPECT_EQ(text::gbk_to_utf8(list_->snapshot().at(0).details.reason),
              "网站所列现行标准为 JGJ 33-2012，非所查标准");
}

// Both rows search GBT50001 and get a page for GB 50016-2014. Exactly two requests show that the
// refused page was not reused for the second row.
TEST_F(HandlerTest, APageForAnotherSearchIsNotKeptForTheRun) {
    // The server answers GBT50001 with another standard's page.
    search_site::SearchSite::Options options;
    options.fixtures = {{"GBT50001", "GB 50016-2014", "建筑设计防火规范", "2014-08-27",
                         "住房和城乡建设部", "现行"}};
    search_site::SearchSite wrong_page(options);
    runtime_.site().set_host(wrong_page.host());
    literal_ = false;
    import_bytes("GB/T50001-2010\r\nGB/T50001-2017");
    run_batch("1");
    EXPECT_EQ(column(stdcheck::kColumnStatus), (std::vector<Text>{gbk("未知"), gbk("未知")}));
    EXPECT_EQ(wrong_page.requests().size(), 2u);  // asked again, not taken from the first
}

// literal_ keeps the fixture default here, and the row takes JGJ 33-2012, the first current
// edition on the page, unlike look_alike_listed_first.
TEST_F(HandlerTest, LiteralRowsTakeThePagesFirstCurrentEdition) {
    import_bytes("JGJ 3-2010");
    run_batch();
    EXPECT_EQ(cell(0, stdcheck::kColumnLatestNumber), "JGJ 33-2012");
}

}  // namespace
