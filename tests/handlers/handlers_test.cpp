// The handlers over the in-memory form against the stand-in search site: the
// report, the import, the batch, the filters and the cell copy, and the
// handlers that run inside a batch's wait.
#include "tests/support/handler_fixture.h"

#include "batch/statuses.h"

using namespace coretest;
using search_site::FaultKind;

namespace {

struct QueryCase {
    const char* name;
    const char* typed;
    std::optional<search_site::Fault> fault;  // for every keyword
    const char* keyword;
    const char* report_before_url;  // UTF-8, CR LF as the box holds it
    const char* url_label;
    const char* after_url = "";  // the site's further words
    friend void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }
};

class SingleQuery : public HandlerTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(SingleQuery, WritesTheReport) {
    const QueryCase& c = GetParam();
    if (c.fault) site_.set_fault_for_all(*c.fault);
    stdcheck::MemoryEditBox number(gbk(c.typed));
    stdcheck::MemoryEditBox report("left over from an earlier query");
    stdcheck::run_single_query(runtime_, number, report);
    EXPECT_EQ(text::gbk_to_utf8(report.text()), std::string(c.report_before_url) + c.url_label +
                                                    text::gbk_to_utf8(url(c.keyword)) + "\r\n\r\n" +
                                                    c.after_url);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleQuery,
    ::testing::Values(QueryCase{"typed_edition_current",
                                "GB/T50001-2017",
                                {},
                                "GBT50001",
                                "\r\n标准状态：现行\r\n\r\n标准编号：GB/T 50001-2017\r\n\r\n"
                                "标准名称：房屋建筑制图统一标准\r\n\r\n",
                                "查询结果网页："},
                      // The batch's word for a superseded edition.
                      QueryCase{"years_differ",
                                "GB/T 50001-2010",
                                {},
                                "GBT50001",
                                "\r\n标准状态：有新标准\r\n\r\n最新标准：GB/T 50001-2017\r\n\r\n"
                                "标准名称：房屋建筑制图统一标准\r\n\r\n发布日期：2017-09-27\r\n\r\n"
                                "发布部门：中华人民共和国住房和城乡建设部\r\n\r\n",
                                "查询结果网页："},
                      // The site's trailing full-width space is not shown.
                      QueryCase{"site_number_with_trailing_full_width_space",
                                "GB/T50104-2010",
                                {},
                                "GBT50104",
                                "\r\n标准状态：现行\r\n\r\n标准编号：GB/T 50104-2010\r\n\r\n"
                                "标准名称：建筑制图标准\r\n\r\n",
                                "查询结果网页："},
                      // No edition in force on its own page: the replacements say.
                      QueryCase{"no_current_row",
                                "GB50045-1995",
                                {},
                                "GB50045",
                                "\r\n标准状态：有新标准\r\n\r\n最新标准：GB 50016-2014\r\n\r\n"
                                "标准名称：建筑设计防火规范\r\n\r\n发布日期：2014-08-27\r\n\r\n"
                                "发布部门：中华人民共和国住房和城乡建设部\r\n\r\n",
                                "查询结果网页：",
                                "替代：GB 50045-95(2005年版) → GB 50016-2014\r\n\r\n"},
                      // Why it reads 未知, right after the status line.
                      QueryCase{"failed_request_and_empty_number", "",
                                search_site::Fault{FaultKind::kReset, 0}, "",
                                "\r\n状态未知\r\n\r\n网站无应答\r\n\r\n", "请查看查询结果网页："}),
    [](const auto& info) { return std::string(info.param.name); });

// Taken as written, the report is the one it always was: a superseded edition
// reads 未知, the site's number keeps its trailing space, and a title is
// looked up as a number would be, less its last four bytes.
TEST_F(HandlerTest, TheLiteralQueryKeepsTheWrittenReport) {
    const struct {
        const char* typed;
        const char* keyword;  // UTF-8
        const char* report_before_url;
    } cases[] = {
        {"GB/T 50001-2010", "GBT50001",
         "\r\n标准状态：未知\r\n\r\n最新标准：GB/T 50001-2017\r\n\r\n"
         "标准名称：房屋建筑制图统一标准\r\n\r\n发布日期：2017-09-27\r\n\r\n"
         "发布部门：中华人民共和国住房和城乡建设部\r\n\r\n查询结果网页："},
        {"GB/T50104-2010", "GBT50104",
         "\r\n标准状态：现行\r\n\r\n标准编号：GB/T 50104-2010　\r\n\r\n"
         "标准名称：建筑制图标准\r\n\r\n查询结果网页："},
        {"建筑设计防火规范", "建筑设计防火", "\r\n状态未知\r\n\r\n请查看查询结果网页："},
    };
    for (const auto& c : cases) {
        stdcheck::MemoryEditBox number(gbk(c.typed));
        stdcheck::MemoryEditBox report("");
        bool asked = false;
        stdcheck::run_single_query(runtime_, number, report, {}, true,
                                   [&asked](const std::vector<stdcheck::TitleMatch>&) {
                                       asked = true;
                                       return std::optional<std::size_t>(0);
                                   });
        EXPECT_EQ(text::gbk_to_utf8(report.text()),
                  c.report_before_url + text::gbk_to_utf8(url(gbk(c.keyword).c_str())) + "\r\n\r\n")
            << c.typed;
        EXPECT_FALSE(asked) << c.typed;
    }
}

struct TitleCase {
    const char* name;
    const char* typed;
    std::optional<search_site::Fault> fault;  // for every keyword
    const char* keyword;                      // as sent
    const char* report_before_url;            // UTF-8, CR LF as the box holds it
    const char* url_label;
    std::vector<const char*> offered;  // the numbers the choice is given, in order
    friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }
};

class TitleQuery : public HandlerTest, public ::testing::WithParamInterface<TitleCase> {};

// Text without a standard number is a title: the site's matches are listed,
// the current ones first, and the choice is offered them; cancelled, the
// list stays.
TEST_P(TitleQuery, ListsTheSitesMatches) {
    const TitleCase& c = GetParam();
    if (c.fault) site_.set_fault_for_all(*c.fault);
    stdcheck::MemoryEditBox number(gbk(c.typed));
    stdcheck::MemoryEditBox report("left over");
    std::vector<std::string> offered;
    stdcheck::run_single_query(runtime_, number, report, {}, false,
                               [&offered](const std::vector<stdcheck::TitleMatch>& matches) {
                                   for (const stdcheck::TitleMatch& m : matches)
                                       offered.push_back(text::gbk_to_utf8(m.number));
                                   return std::optional<std::size_t>();
                               });
    EXPECT_EQ(text::gbk_to_utf8(report.text()), std::string(c.report_before_url) + c.url_label +
                                                    text::gbk_to_utf8(url(gbk(c.keyword).c_str())) +
                                                    "\r\n\r\n");
    EXPECT_EQ(offered, std::vector<std::string>(c.offered.begin(), c.offered.end()));
    EXPECT_EQ(number.text(), gbk(c.typed)) << "nothing chosen, nothing checked";
}

// 建筑设计防火规范 in GBK, percent-encoded.
const char* const kFireCodeKeyword = "%BD%A8%D6%FE%C9%E8%BC%C6%B7%C0%BB%F0%B9%E6%B7%B6";
const char* const kFireCodeList =
    "\r\n按名称“建筑设计防火规范”找到 2 项标准：\r\n\r\n"
    "GB 50016-2014(2018年版)　建筑设计防火规范　现行　实施日期：2018-10-01\r\n\r\n"
    "GB 50016-2006　建筑设计防火规范　作废　实施日期：2006-12-01\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(Cases, TitleQuery,
                         ::testing::Values(TitleCase{"current_first",
                                                     "建筑设计防火规范",
                                                     {},
                                                     kFireCodeKeyword,
                                                     kFireCodeList,
                                                     "查询结果网页：",
                                                     {"GB 50016-2014(2018年版)", "GB 50016-2006"}},
                                           TitleCase{"cited_in_brackets_with_blanks",
                                                     " 《建筑设计防火规范》　",
                                                     {},
                                                     kFireCodeKeyword,
                                                     kFireCodeList,
                                                     "查询结果网页：",
                                                     {"GB 50016-2014(2018年版)", "GB 50016-2006"}},
                                           TitleCase{"nothing_found",
                                                     "没有这个规范",
                                                     {},
                                                     "%C3%BB%D3%D0%D5%E2%B8%F6%B9%E6%B7%B6",
                                                     "\r\n按名称“没有这个规范”没有找到标准\r\n\r\n",
                                                     "请查看查询结果网页：",
                                                     {}},
                                           TitleCase{"blanks_and_signs_encoded",
                                                     "砌体 & 砂浆",
                                                     {},
                                                     "%C6%F6%CC%E5%20%26%20%C9%B0%BD%AC",
                                                     "\r\n按名称“砌体 & 砂浆”没有找到标准\r\n\r\n",
                                                     "请查看查询结果网页：",
                                                     {}},
                                           TitleCase{"no_answer",
                                                     "建筑设计防火规范",
                                                     search_site::Fault{FaultKind::kReset, 0},
                                                     kFireCodeKeyword,
                                                     "\r\n状态未知\r\n\r\n网站无应答\r\n\r\n",
                                                     "请查看查询结果网页：",
                                                     {}},
                                           TitleCase{
                                               "a_page_that_is_not_the_sites",
                                               "建筑设计防火规范",
                                               search_site::Fault{FaultKind::kOtherLayout, 0},
                                               kFireCodeKeyword,
                                               "\r\n状态未知\r\n\r\n网站返回的页面无法识别\r\n\r\n",
                                               "请查看查询结果网页：",
                                               {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The standard chosen from a title's list is put in the number box and
// checked as if typed.
TEST_F(HandlerTest, AChosenTitleMatchIsChecked) {
    stdcheck::MemoryEditBox number(gbk("建筑设计防火规范"));
    stdcheck::MemoryEditBox report("");
    stdcheck::run_single_query(
        runtime_, number, report, {}, false,
        [](const std::vector<stdcheck::TitleMatch>&) { return std::optional<std::size_t>(1); });
    EXPECT_EQ(text::gbk_to_utf8(number.text()), "GB 50016-2006");
    EXPECT_EQ(text::gbk_to_utf8(report.text()),
              "\r\n标准状态：有新标准\r\n\r\n最新标准：GB 50016-2014\r\n\r\n"
              "标准名称：建筑设计防火规范\r\n\r\n发布日期：2014-08-27\r\n\r\n"
              "发布部门：中华人民共和国住房和城乡建设部\r\n\r\n查询结果网页：" +
                  text::gbk_to_utf8(url("GB50016")) + "\r\n\r\n");
}

struct ImportCase {
    const char* name;
    std::string bytes;
    std::vector<Text> lines;
    const char* extension = ".txt";
    friend void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }
};

class Import : public HandlerTest, public ::testing::WithParamInterface<ImportCase> {};

// The handler end to end over files as people keep them; the readers' own
// cases are in the list readers' tests.
TEST_P(Import, ReplacesTheListWithOneRowPerNumber) {
    stdcheck::list_add_row(*list_, "old");
    const stdcheck::ImportOutcome outcome = import_bytes(GetParam().bytes, GetParam().extension);
    EXPECT_TRUE(outcome.error.empty()) << outcome.error;
    EXPECT_EQ(outcome.rows, static_cast<int>(GetParam().lines.size()));
    EXPECT_EQ(column(stdcheck::kColumnNumber), GetParam().lines);
    std::vector<Text> labels;
    for (std::size_t i = 1; i <= GetParam().lines.size(); ++i)
        labels.push_back(std::to_string(i));
    EXPECT_EQ(column(stdcheck::kColumnIndex), labels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Import,
    ::testing::Values(
        ImportCase{"three_lines_spaces_kept",
                   "GB/T50001-2010\r\nGB/T 50001-2001\r\nJGJ/T 98-2010",
                   {"GB/T50001-2010", "GB/T 50001-2001", "JGJ/T 98-2010"}},
        ImportCase{"final_break_adds_nothing", "a\r\nb\r\n", {"a", "b"}},
        ImportCase{"blank_line_gives_an_empty_row", "a\r\n\r\nb", {"a", "", "b"}},
        ImportCase{"linux_line_ends", "a\nb\n", {"a", "b"}},
        ImportCase{"old_mac_line_ends", "a\rb\r\nc", {"a", "b", "c"}},
        ImportCase{"byte_order_mark_dropped",
                   "\xEF\xBB\xBF"
                   "a\r\nb",
                   {"a", "b"}},
        ImportCase{
            "utf16_with_byte_order_mark", std::string("\xFF\xFEG\0\r\0\n\0B\0", 10), {"G", "B"}},
        ImportCase{"gbk_file", "\xBD\xA8\xD6\xFE\r\nGB", {gbk("建筑"), "GB"}},
        ImportCase{"euro_before_a_line_break", "\x80\r\nGB", {"\x80", "GB"}},
        ImportCase{"chinese_and_missing_in_gbk", "建筑\xED\x95\x9C", {gbk("建筑") + "?"}},
        ImportCase{"csv_column_by_its_title",
                   "序号,标准编号\r\n1,GB 1-2020\r\n2,\r\n3,GB 2-2020\r\n",
                   {"GB 1-2020", "GB 2-2020"},
                   ".csv"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlerTest, AnImportThatGivesNoNumbersLeavesTheList) {
    import_bytes("a\r\nb");
    AnsweredDialog cancel(std::nullopt);
    EXPECT_FALSE(stdcheck::import_number_list(cancel, *list_).asked);
    EXPECT_EQ(cancel.initial_directory, stdcheck::run_directory());

    AnsweredDialog missing(std::string("/nonexistent/list.txt"));
    EXPECT_EQ(stdcheck::import_number_list(missing, *list_).error,
              "无法读取 /nonexistent/list.txt：没有这个文件或文件夹");
    AnsweredDialog folder(::testing::TempDir());
    EXPECT_NE(stdcheck::import_number_list(folder, *list_).error, "");
    EXPECT_TRUE(import_bytes("").no_numbers);
    // A WPS spreadsheet is asked for as an .xlsx, in the line the command line gives.
    const stdcheck::ImportOutcome wps = import_bytes("GB 1-2020\r\n", ".et");
    EXPECT_NE(wps.error.find("：WPS 表格，请另存为 .xlsx 后再导入"), std::string::npos)
        << wps.error;
    EXPECT_TRUE(stdcheck::paste_numbers("\r\n", *list_).no_numbers);
    EXPECT_EQ(column(stdcheck::kColumnNumber), (std::vector<Text>{"a", "b"}));

    EXPECT_EQ(stdcheck::paste_numbers("GB 1-2020\r\nGB 2-2020\r\n", *list_).rows, 2);
    EXPECT_EQ(column(stdcheck::kColumnNumber), (std::vector<Text>{"GB 1-2020", "GB 2-2020"}));
}

const char* kMixedList =
    "GB/T50001-2017\r\nGB/T50001-2010\r\nGB 50016-2006\r\nGB50045-1995\r\nGB/T99999-2020\r\n"
    "GB/T 50001-2020\r\nGB50001\r\n\r\nGB/T1.1-2020\r\n";

TEST_F(HandlerTest, BatchGivesEveryStatusWhateverOrderRowsFinishIn) {
    import_bytes(kMixedList);
    site_.set_fault("GBT50001", {FaultKind::kDelay, 30});  // these rows finish late
    run_batch("4");
    EXPECT_EQ(column(stdcheck::kColumnStatus),
              (std::vector<Text>{gbk("现行"), gbk("有新标准"), gbk("有新标准"), gbk("未知"),
                                 gbk("未知"), gbk("未知"), gbk("未知"), gbk("现行"), gbk("现行")}));
    EXPECT_EQ(cell(1, stdcheck::kColumnLatestNumber), "GB/T 50001-2017");
    EXPECT_EQ(cell(1, stdcheck::kColumnLatestTitle), gbk("房屋建筑制图统一标准"));
    EXPECT_EQ(cell(3, stdcheck::kColumnLatestNumber), "");
}

// The speed as read from 编辑框3, not only a batch that ends: the pool
// would take a limit of 0 as 1 as well, and hide a speed read as 0.
TEST(BatchSpeed, ReadsTheTypedSpeedIntoOneToTheMost) {
    const std::pair<const char*, int> cases[] = {
        {"0", 1}, {"abc", 1}, {"-3", 1}, {"1", 1}, {"7", 7}, {"64", 64}, {"65", 64}, {"9999", 64},
    };
    for (const auto& [typed, speed] : cases)
        EXPECT_EQ(stdcheck::batch_speed(typed), speed) << typed;
}

TEST_F(HandlerTest, SpeedBelowOneOrNotANumberRunsAtOne) {
    for (const char* speed : {"0", "abc", "-3"}) {
        import_bytes("GB/T50001-2010\r\nGB50016-2014");
        run_batch(speed);
        EXPECT_EQ(column(stdcheck::kColumnStatus),
                  (std::vector<Text>{gbk("有新标准"), gbk("现行")}))
            << speed;
    }
}

// A fresh list of `n` rows: `status` where `marked` says so, else the other
// status, "未知" or nothing.
void fill_statuses(BatchList& list, int n, const std::function<bool(int)>& marked,
                   const Text& status) {
    stdcheck::list_clear(list);
    for (int i = 0; i < n; ++i) {
        const int row = stdcheck::list_add_row(list, std::to_string(i + 1));
        const Text other = status == gbk("现行") ? gbk("有新标准") : gbk("现行");
        const Text unmarked[] = {other, gbk("未知"), ""};
        stdcheck::list_set_cell(list, row, stdcheck::kColumnStatus,
                                marked(i) ? status : unmarked[i % 3]);
    }
}

TEST_F(HandlerTest, FilterRemovesExactlyTheMarkedRowsOfTwentyFive) {
    fill_statuses(
        *list_, 25, [](int i) { return i < 3 || i == 19; }, gbk("现行"));
    stdcheck::delete_rows_with_status(runtime_.shared_pool(), list_,
                                      stdcheck::status_current_edition());
    wait_for_tasks();
    std::vector<Text> expected;
    for (int i = 0; i < 25; ++i) {
        if (!(i < 3 || i == 19)) expected.push_back(std::to_string(i + 1));
    }
    EXPECT_EQ(column(stdcheck::kColumnIndex), expected);
}

TEST_F(HandlerTest, FilterOverAThousandInterleavedRows) {
    fill_statuses(
        *list_, 1000, [](int i) { return i % 2 == 0; }, gbk("有新标准"));
    stdcheck::delete_rows_with_status(runtime_.shared_pool(), list_,
                                      stdcheck::status_newer_edition());
    wait_for_tasks();
    ASSERT_EQ(rows(), 500);
    for (int r = 0; r < 500; ++r) {
        EXPECT_EQ(cell(r, stdcheck::kColumnIndex), std::to_string(2 * r + 2));
        EXPECT_NE(cell(r, stdcheck::kColumnStatus), gbk("有新标准"));
    }
    // Then the other filter over what is left: "未知" and empty rows stay, in order.
    stdcheck::delete_rows_with_status(runtime_.shared_pool(), list_,
                                      stdcheck::status_current_edition());
    wait_for_tasks();
    for (int r = 0; r < rows(); ++r) {
        EXPECT_NE(cell(r, stdcheck::kColumnStatus), gbk("现行"));
        if (r > 0) {
            EXPECT_LT(std::stoi(cell(r - 1, 0)), std::stoi(cell(r, 0)));
        }
    }
    EXPECT_EQ(rows(), 333);  // 500 less the 167 odd rows i with i % 3 == 0
}

TEST_F(HandlerTest, CopyPutsTheCellUnderThePointOrTheEmptyText) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014");
    stdcheck::list_set_cell(*list_, 1, stdcheck::kColumnLatestNumber, "GB 50016-2014");
    std::vector<Text> copied;
    stdcheck::set_clipboard([&copied](const Text& t) {
        copied.push_back(t);
        return true;
    });
    // A list whose rows are 10 pixels high and columns 100 pixels wide.
    const stdcheck::SubItemHitTest grid = [this](stdcheck::HitTestInfo& info) {
        info.row = info.y / 10 < rows() ? info.y / 10 : -1;
        info.column = info.x / 100;
    };
    stdcheck::copy_cell_to_clipboard(*list_, grid, 350, 15);
    stdcheck::copy_cell_to_clipboard(*list_, grid, 150, 5);
    stdcheck::copy_cell_to_clipboard(*list_, grid, 350, 95);
    stdcheck::set_clipboard({});
    EXPECT_EQ(copied, (std::vector<Text>{"GB 50016-2014", "GB/T50001-2010", ""}));
}

// Handlers that run inside a batch's wait, as the window serves clicks while
// the pool waits. Each action records whether the batch it came into was still
// running, so a test cannot pass without the race it is about.
class DuringABatch : public HandlerTest {
  protected:
    // Posts `action` for the first serve after the site has seen `requests`
    // requests in all; `raced` tells afterwards whether a batch still had
    // rows in progress then (launching, or lookups under way). Each action's last search is held
    // unanswered until the action's turn, so a slow machine cannot end the batch first: the first
    // hold is set here, each later one as the action before it runs.
    void when_requests(std::size_t requests, std::function<void()> action, bool& raced) {
        if (thresholds_.empty()) site_.hold_searches_from(static_cast<long long>(requests));
        const std::size_t index = thresholds_.size();
        thresholds_.push_back(requests);
        pump_.post(
            [this, requests] { return site_.requests().size() >= requests; },
            [this, index, action = std::move(action), &raced] {
                raced = outer_running_ || runtime_.runs().progress().running;
                site_.release_searches();
                if (index + 1 < thresholds_.size()) {
                    const long long seen = static_cast<long long>(site_.requests().size());
                    site_.hold_searches_from(static_cast<long long>(thresholds_[index + 1]) - seen);
                }
                action();
            });
    }
    void run_outer_batch(const char* speed) {
        outer_running_ = true;
        start_batch(speed);
        outer_running_ = false;
        wait_for_tasks();
    }
    bool outer_running_ = false;           // the pump's thread only
    std::vector<std::size_t> thresholds_;  // each action's request count, in order
};

TEST_F(DuringABatch, ImportNeverGivesARowAnotherRowsResult) {
    import_bytes(
        "GB/T50001-2010\r\nGB50016-2006\r\nJGJ/T98-2010\r\nGB/T1.1-2009\r\nGB/T50001-2017\r\n"
        "GB50016-2014");
    site_.set_latency(15);
    bool raced = false;
    when_requests(
        2, [this] { import_bytes("GB/T1.1-2020\r\nJGJ/T98-2010\r\nGB50016-2014"); }, raced);
    run_outer_batch("3");
    ASSERT_TRUE(pump_.idle());
    EXPECT_TRUE(raced) << "the import came after the batch";
    ASSERT_EQ(rows(), 3);
    expect_results_match_their_rows(*list_);
}

TEST_F(DuringABatch, FilterSecondBatchAndImportNeverMixRows) {
    const std::string eight =
        "GB/T50001-2010\r\nGB50016-2006\r\nJGJ/T98-2010\r\nGB/T1.1-2009\r\nGB/T50001-2017\r\n"
        "GB50016-2014\r\nGB/T1.1-2020\r\nGB/T50104-2010\r\n";
    import_bytes(eight + eight);
    run_batch();  // every row gets a status for the filter to match
    site_.clear_requests();
    site_.set_latency(15);
    bool filter_raced = false, second_raced = false, import_raced = false;
    // The "有新标准" rows go, moving the others up under the outer batch's tasks...
    when_requests(
        2,
        [this] {
            stdcheck::delete_rows_with_status(runtime_.shared_pool(), list_,
                                              stdcheck::status_newer_edition());
        },
        filter_raced);
    // ...then a second batch over what is left, inside the first...
    when_requests(
        4, [this] { start_batch("2"); }, second_raced);
    // ...and, inside both, an import that replaces every row.
    when_requests(
        6, [this] { import_bytes("GB/T1.1-2020\r\nGB50016-2006\r\nJGJ/T98-2010"); }, import_raced);
    run_outer_batch("2");
    ASSERT_TRUE(pump_.idle());
    EXPECT_TRUE(filter_raced);
    EXPECT_TRUE(second_raced);
    EXPECT_TRUE(import_raced);
    ASSERT_EQ(rows(), 3);
    expect_results_match_their_rows(*list_);
}

}  // namespace
