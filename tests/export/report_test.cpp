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
// with the site's text holding what HTML and Markdown must not take as theirs.
std::vector<Row> list_rows() {
    std::vector<Row> rows;
    rows.push_back(row("1", "GB/T 50001-2017", "现行", "GB/T 50001-2017", "第1行"));
    rows.push_back(row("2", "GB/T99999-2020", "未知", "", "清单!B3"));
    rows.back().details.reason = text::utf8_to_gbk("网站未列出 <b>现行</b> & 版本");
    rows.push_back(row("3", "JGJ 130-2011", "现行", "JGJ 130-2011", "第3行"));
    rows.back().details.upcoming_number = "JGJ 130-2026";
    rows.back().details.upcoming_date = "2027-06-01";
    rows.push_back(row("4", "GB 50016-2006", "现行", "GB 50016-2006", "第4行"));
    rows.back().details.change_note = text::utf8_to_gbk("状态由未知变为现行（上次 2026-09-01）");
    rows.push_back(row("5", "JGJ117-98", "已废止", "", "第5行"));
    rows.push_back(row("6", "GB 1-2027", "即将实施", "GB 1-2020", "第6行"));
    rows.push_back(row("7", "GB/T50001-2010", "有新标准", "GB/T 50001-2017", "第7行"));
    rows.push_back(row("8", "GB 2-2020", "现行", "GB 2-2020", "a|b <script>alert(1)</script>"));
    rows.back().cell(stdcheck::kColumnLatestTitle) = "x|y\r\nz";
    return rows;
}

std::string written(ReportFormat format, const std::vector<Row>& rows) {
    std::ostringstream out;
    stdcheck::write_report(out, format,
                           {"外来文件清单 <2026>.xlsx", 1'800'000'000, "www.csres.com"}, rows);
    return out.str();
}

TEST(Report, HtmlListsWhatNeedsActionFirstAndEveryRowWithItsPlace) {
    const std::vector<Row> rows = list_rows();
    exporttest::ScratchDir dir;
    const std::string path = dir.file("report.html");
    ASSERT_EQ(stdcheck::write_report_file(
                  rows, {"外来文件清单 <2026>.xlsx", 1'800'000'000, "www.csres.com"}, path),
              "");
    const reporttest::ReadReport report = reporttest::read_report(path);

    EXPECT_TRUE(report.risky.empty()) << report.risky.front();
    const std::map<std::string, std::string> counts = {
        {"现行", "4"}, {"有新标准", "1"},   {"即将实施", "1"}, {"已废止", "1"},
        {"未知", "1"}, {"较上次变化", "1"}, {"合计", "8"}};
    EXPECT_EQ(report.counts, counts);
    EXPECT_EQ(report.facts.at("清单"), "外来文件清单 <2026>.xlsx");
    EXPECT_EQ(report.facts.at("查询网站"), "www.csres.com");
    EXPECT_EQ(report.facts.at("查新时间").size(), std::string("2027-01-15 08:00").size());

    // 有新标准, 已废止, 即将实施, a newer edition coming, changed, 未知.
    std::vector<std::string> order;
    for (const auto& cells : report.needs)
        order.push_back(cells.at(0));
    EXPECT_EQ(order, (std::vector<std::string>{"7", "5", "6", "3", "4", "2"}));
    // 序号, number, status, edition in force, 说明, 变化说明, place.
    const auto& unknown = report.needs.at(5);
    EXPECT_EQ(unknown.at(2), "未知");
    EXPECT_EQ(unknown.at(4), "网站未列出 <b>现行</b> & 版本");
    EXPECT_EQ(unknown.at(6), "清单!B3");
    EXPECT_EQ(report.needs.at(3).at(4), text::gbk_to_utf8(stdcheck::answer_note(rows[2].details)));
    EXPECT_NE(report.needs.at(3).at(4).find("JGJ 130-2026"), std::string::npos);
    EXPECT_EQ(report.needs.at(4).at(5), "状态由未知变为现行（上次 2026-09-01）");
    EXPECT_EQ(report.needs.at(0).at(3), "GB/T 50001-2017");

    ASSERT_EQ(report.all.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(report.all[i].at(0), std::to_string(i + 1));
        EXPECT_EQ(report.all[i].back(), rows[i].details.place.str()) << i;
    }
    EXPECT_EQ(report.all[7].at(4), "x|y\\nz") << "the site's text as it is, no markup";
}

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

TEST(Report, PrintsOnA4WithNothingFromOutside) {
    const std::string page = written(ReportFormat::kHtml, list_rows());
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("@page { size: A4"), std::string::npos);
    EXPECT_NE(page.find("@media print"), std::string::npos);
    for (const char* outside : {"<script", "http://", "https://", "url(", "@import", "@font-face"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

TEST(Report, MarkdownTablesKeepTheirCells) {
    const std::vector<Row> rows = list_rows();
    const std::string markdown = written(ReportFormat::kMarkdown, rows);
    EXPECT_EQ(markdown.rfind("# 查新报告\n", 0), 0u);
    EXPECT_EQ(markdown.find("<script"), std::string::npos);

    const auto all = reporttest::markdown_table(markdown, "## 全部");
    ASSERT_EQ(all.size(), rows.size() + 1);
    for (const auto& cells : all)
        EXPECT_EQ(cells.size(), all.front().size()) << cells.front();
    EXPECT_EQ(all[8].at(4), "x\\|y<br>z");
    EXPECT_EQ(all[8].at(5), "a\\|b &lt;script&gt;alert(1)&lt;/script&gt;");

    const auto needs = reporttest::markdown_table(markdown, "## 需处理");
    ASSERT_EQ(needs.size(), 7u);
    EXPECT_EQ(needs[1].at(0), "7");
    EXPECT_EQ(needs[6].at(4), "网站未列出 &lt;b&gt;现行&lt;/b&gt; &amp; 版本");

    const auto counts = reporttest::markdown_table(markdown, "## 统计");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0], (std::vector<std::string>{"现行", "有新标准", "即将实施", "已废止", "未知",
                                                   "较上次变化", "合计"}));
    EXPECT_EQ(counts[1], (std::vector<std::string>{"4", "1", "1", "1", "1", "1", "8"}));
}

TEST(Report, FormByExtension) {
    using stdcheck::report_format_of_path;
    EXPECT_EQ(report_format_of_path("a/b.HTML"), ReportFormat::kHtml);
    EXPECT_EQ(report_format_of_path("b.htm"), ReportFormat::kHtml);
    EXPECT_EQ(report_format_of_path("b.Md"), ReportFormat::kMarkdown);
    EXPECT_EQ(report_format_of_path("b.md.txt"), std::nullopt);
    EXPECT_EQ(report_format_of_path("dir.md/report"), std::nullopt);
    EXPECT_EQ(report_format_of_path(".md"), std::nullopt);

    exporttest::ScratchDir dir;
    EXPECT_NE(stdcheck::write_report_file(list_rows(), {}, dir.file("r.pdf")), "");
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
