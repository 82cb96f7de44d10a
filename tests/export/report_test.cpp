// The 查新报告, HTML and Markdown, read back by readers that share nothing
// with the writer.
#include <gtest/gtest.h>

#include <sstream>

#include "batch/answer_note.h"
#include "export/export_columns.h"
#include "export/report_writer.h"
#include "tests/support/export_support.h"
#include "tests/support/report_support.h"
#include "text/codepage.h"

namespace {

using stdcheck::ReportFormat;
using stdcheck::Row;

// Builds one list row as a batch would leave it. Each shown cell but the index is stored as GBK,
// and the status enum is derived from that GBK status cell so the two always agree; every row gets
// the same title.
Row row(const std::string& index, const std::string& number, const std::string& status,
        const std::string& latest, const std::string& place) {
    Row r;
    r.cell(stdcheck::kColumnIndex) = index;
    r.cell(stdcheck::kColumnNumber) = text::utf8_to_gbk(number);
    r.cell(stdcheck::kColumnStatus) = text::utf8_to_gbk(status);
    r.status = stdcheck::status_of(r.cell(stdcheck::kColumnStatus));
    r.cell(stdcheck::kColumnLatestNumber) = text::utf8_to_gbk(latest);
    r.cell(stdcheck::kColumnLatestTitle) = text::utf8_to_gbk("标准名称");
    r.details.place = text::Utf8Text(place);
    return r;
}

// Every kind of row the report sorts, in a list order unlike the report's,
// one standard cited three ways, one the site gave no answer for, and the
// site's text holding what HTML and Markdown must not take as theirs.
std::vector<Row> list_rows() {
    // Counts the report must give: 现行 rows 1, 3, 4 and 8; 有新标准 rows 7, 9 and 10, which cite one
    // standard; 未知 rows 2 and 11. That is 9 standards from 11 citations. Rows 3 and 4 are also
    // counted under 新版本即将实施 and 较上次变化 without adding to 合计.
    std::vector<Row> rows;
    rows.push_back(row("1", "GB/T 50001-2017", "现行", "GB/T 50001-2017", "第1行"));
    // Row 1's answer came from the local store, so the full table says 本地记录 with the time the site
    // answered. Row 7's answer is timed at the report's own moment and reads 网站（本次）.
    rows.back().details.asked_at = 1'799'000'000;
    rows.back().details.from_store = true;
    rows.push_back(row("2", "GB/T99999-2020", "未知", "", "清单!B3"));
    // Markup in the site's text must come back literally from the HTML and as entities in the
    // Markdown.
    rows.back().details.reason = text::utf8_to_gbk("网站未列出 <b>现行</b> & 版本");
    rows.push_back(row("3", "JGJ 130-2011", "现行", "JGJ 130-2011", "第3行"));
    rows.back().details.upcoming_number = "JGJ 130-2026";
    rows.back().details.upcoming_date = "2027-06-01";
    rows.push_back(row("4", "GB 50016-2006", "现行", "GB 50016-2006", "第4行"));
    rows.back().details.change_note = text::utf8_to_gbk("状态由未知变为现行（上次 2026-09-01）");
    rows.push_back(row("5", "JGJ117-98", "已废止", "", "第5行"));
    rows.push_back(row("6", "GB 1-2027", "即将实施", "GB 1-2020", "第6行"));
    rows.push_back(row("7", "GB/T50001-2010", "有新标准", "GB/T 50001-2017", "第7行"));
    rows.back().details.asked_at = 1'800'000'000;
    // Row 8 puts a pipe and a script tag in the place, and a pipe and CR LF in the title, to test
    // escaping in both formats.
    rows.push_back(row("8", "GB 2-2020", "现行", "GB 2-2020", "a|b <script>alert(1)</script>"));
    rows.back().cell(stdcheck::kColumnLatestTitle) = "x|y\r\nz";
    // GB/T 50001-2010 again, as people write it.
    rows.push_back(row("9", "GB/T 50001-2010", "有新标准", "GB/T 50001-2017", "第9行"));
    // This row has an em dash in the number and no place. It still merges with rows 7 and 9, and
    // its place is shown as 第10行 in the needs table.
    rows.push_back(row("10", "GB/T50001—2010", "有新标准", "GB/T 50001-2017", ""));
    rows.push_back(row("11", "GB 3-2020", "未知", "", "第11行"));
    rows.back().details.reason = text::utf8_to_gbk("查询失败：HTTP 500");
    rows.back().details.failure.kind = stdcheck::FailureKind::kHttpStatus;
    rows.back().details.failure.http_status = 500;
    return rows;
}

// Writes to a string. The list name contains angle brackets that must come back unchanged.
std::string written(ReportFormat format, const std::vector<Row>& rows) {
    std::ostringstream out;
    stdcheck::write_report(out, format,
                           {"外来文件清单 <2026>.xlsx", 1'800'000'000, "www.csres.com"}, rows);
    return out.str();
}

// One line per standard with every place it is cited; counted by standards
// and by citations; the standards the site gave no answer for apart, with why;
// whence each answer came; a sign-off left blank.
TEST(Report, HtmlListsEachStandardOnceWhatNeedsActionFirst) {
    const std::vector<Row> rows = list_rows();
    exporttest::ScratchDir dir;
    const std::string path = dir.file("report.html");
    ASSERT_EQ(stdcheck::write_report_file(
                  rows, {"外来文件清单 <2026>.xlsx", 1'800'000'000, "www.csres.com"}, path),
              "");
    const reporttest::ReadReport report = reporttest::read_report(path);

    EXPECT_TRUE(report.risky.empty()) << report.risky.front();
    using Counts = std::pair<std::string, std::string>;  // standards, citations
    const std::map<std::string, Counts> counts = {
        {"现行", {"4", "4"}},       {"有新标准", {"1", "3"}},   {"即将实施", {"1", "1"}},
        {"已废止", {"1", "1"}},     {"未知", {"2", "2"}},       {"新版本即将实施", {"1", "1"}},
        {"较上次变化", {"1", "1"}}, {"未得到答复", {"1", "1"}}, {"合计", {"9", "11"}}};
    EXPECT_EQ(report.counts, counts);
    EXPECT_EQ(report.facts.at("清单"), "外来文件清单 <2026>.xlsx");
    EXPECT_EQ(report.facts.at("查询网站"), "www.csres.com");
    // Only the length is compared, because the time zone changes the digits but not the form of
    // the text.
    EXPECT_EQ(report.facts.at("查新时间").size(), std::string("2027-01-15 08:00").size());

    // 有新标准, 已废止, 即将实施, a newer edition coming, changed, 未知.
    std::vector<std::string> order;
    for (const auto& cells : report.needs)
        order.push_back(cells.at(0));
    // The needs table is ordered by action. 有新标准 comes first although its first citation is the
    // list's seventh row, and 未知 comes last although it is the second row.
    EXPECT_EQ(order, (std::vector<std::string>{"GB/T50001-2010", "JGJ117-98", "GB 1-2027",
                                               "JGJ 130-2011", "GB 50016-2006", "GB/T99999-2020"}));
    // number, status, edition in force, 说明, 变化说明, whence the answer, places.
    const auto& newer = report.needs.at(0);
    EXPECT_EQ(newer.at(2), "GB/T 50001-2017");
    EXPECT_EQ(newer.at(5), "网站（本次）");
    // The merged standard shows the number of its first citation, row 7, and every place where it
    // is cited, in list order.
    EXPECT_EQ(newer.at(6), "第7行、第9行、第10行");
    const auto& unknown = report.needs.at(5);
    EXPECT_EQ(unknown.at(1), "未知");
    EXPECT_EQ(unknown.at(3), "网站未列出 <b>现行</b> & 版本");
    EXPECT_EQ(unknown.at(6), "清单!B3");
    // Row 3's 说明 is compared with answer_note's output instead of a fixed wording.
    EXPECT_EQ(report.needs.at(3).at(3), text::gbk_to_utf8(stdcheck::answer_note(rows[2].details)));
    EXPECT_EQ(report.needs.at(4).at(4), "状态由未知变为现行（上次 2026-09-01）");

    ASSERT_EQ(report.unanswered.size(), 1u);
    EXPECT_EQ(report.unanswered[0],
              (std::vector<std::string>{"GB 3-2020", "查询失败：HTTP 500", "第11行"}));

    // One row per standard, not per citation. Row 2 has no asked_at set and so shows a dash for
    // where its answer came from.
    ASSERT_EQ(report.all.size(), 9u);
    EXPECT_EQ(report.all[0].at(4).rfind("本地记录（网站答于 ", 0), 0u) << report.all[0].at(4);
    EXPECT_EQ(report.all[1].at(4), "—");
    EXPECT_EQ(report.all[7].at(3), "x|y\\nz") << "the site's text as it is, no markup";
    EXPECT_EQ(report.all[7].back(), "a|b <script>alert(1)</script>");
    EXPECT_EQ(report.sign, (std::vector<std::string>{"查新人", "审核", "日期"}));
    EXPECT_FALSE(report.sign_filled);
}

// Only row 1 is kept, which is current, so nothing needs action. The .htm extension must also
// select HTML.
TEST(Report, NothingToDoSaysSo) {
    std::vector<Row> rows = list_rows();
    rows.resize(1);
    exporttest::ScratchDir dir;
    const std::string path = dir.file("quiet.htm");
    ASSERT_EQ(stdcheck::write_report_file(rows, {"清单.txt", 1'800'000'000, "h"}, path), "");
    const reporttest::ReadReport report = reporttest::read_report(path);
    EXPECT_TRUE(report.needs.empty());
    EXPECT_EQ(report.all.size(), 1u);
    EXPECT_NE(std::find(report.texts.begin(), report.texts.end(), "没有需要处理的标准。"),
              report.texts.end());
}

// Row 8's script tag must be escaped, or the search for "<script" would find it.
TEST(Report, PrintsOnA4WithNothingFromOutside) {
    const std::string page = written(ReportFormat::kHtml, list_rows());
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("@page { size: A4"), std::string::npos);
    EXPECT_NE(page.find("@media print"), std::string::npos);
    for (const char* outside : {"<script", "http://", "https://", "url(", "@import", "@font-face"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

// The Markdown says what the page says, table for table.
TEST(Report, MarkdownSaysWhatThePageSays) {
    const std::vector<Row> rows = list_rows();
    const std::string markdown = written(ReportFormat::kMarkdown, rows);
    EXPECT_EQ(markdown.rfind("# 查新报告\n", 0), 0u);
    EXPECT_EQ(markdown.find("<script"), std::string::npos);

    // Each Markdown table includes its header row. That is why "全部" has 10 rows for 9 standards,
    // and why all[8] here is the row that the HTML test reads as all[7].
    const auto all = reporttest::markdown_table(markdown, "## 全部");
    ASSERT_EQ(all.size(), 10u);
    for (const auto& cells : all)
        EXPECT_EQ(cells.size(), all.front().size()) << cells.front();
    EXPECT_EQ(all[8].at(3), "x\\|y<br>z");
    EXPECT_EQ(all[8].at(5), "a\\|b &lt;script&gt;alert(1)&lt;/script&gt;");

    const auto needs = reporttest::markdown_table(markdown, "## 需处理");
    ASSERT_EQ(needs.size(), 7u);
    EXPECT_EQ(needs[1].at(0), "GB/T50001-2010");
    EXPECT_EQ(needs[1].at(6), "第7行、第9行、第10行");
    EXPECT_EQ(needs[6].at(3), "网站未列出 &lt;b&gt;现行&lt;/b&gt; &amp; 版本");
    const auto unanswered = reporttest::markdown_table(markdown, "## 未得到答复");
    ASSERT_EQ(unanswered.size(), 2u);
    EXPECT_EQ(unanswered[1].at(1), "查询失败：HTTP 500");

    // Row 0 is the header and row 1 is 现行, so row 2 holds 有新标准 with 1 standard and 3 citations.
    const auto counts = reporttest::markdown_table(markdown, "## 统计");
    ASSERT_EQ(counts.size(), 10u);
    EXPECT_EQ(counts[2], (std::vector<std::string>{"有新标准", "1", "3"}));
    EXPECT_EQ(counts[9], (std::vector<std::string>{"合计", "9", "11"}));
    EXPECT_NE(markdown.find("查新人：__________"), std::string::npos);
}

TEST(Report, FormByExtension) {
    using stdcheck::report_format_of_path;
    // Only the file's final extension counts, and its case is ignored. A dot in a folder name, or
    // a name that is nothing but ".md", gives no format.
    EXPECT_EQ(report_format_of_path("a/b.HTML"), ReportFormat::kHtml);
    EXPECT_EQ(report_format_of_path("b.htm"), ReportFormat::kHtml);
    EXPECT_EQ(report_format_of_path("b.Md"), ReportFormat::kMarkdown);
    EXPECT_EQ(report_format_of_path("b.md.txt"), std::nullopt);
    EXPECT_EQ(report_format_of_path("dir.md/report"), std::nullopt);
    EXPECT_EQ(report_format_of_path(".md"), std::nullopt);

    exporttest::ScratchDir dir;
    // An unknown extension is refused before anything is written, so the scratch folder stays
    // empty.
    EXPECT_NE(stdcheck::write_report_file(list_rows(), {}, dir.file("r.pdf")), "");
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
