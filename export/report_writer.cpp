#include "export/report_writer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "batch/answer_note.h"
#include "batch/attention.h"
#include "batch/change_note.h"
#include "batch/statuses.h"
#include "export/export_columns.h"
#include "files/atomic_file.h"
#include "store/clock.h"
#include "text/escape.h"

namespace stdcheck {

namespace {

constexpr char kTitle[] = "查新报告";

// The columns of the two tables; kExplanation is the row's 说明 as every
// output says it (its reason, then the site's notes).
constexpr int kExplanation = -1;
constexpr int kNeedsColumns[] = {kExportIndex,        kExportNumber, kExportStatus,
                                 kExportLatestNumber, kExplanation,  kExportChangeNote,
                                 kExportPlace};
constexpr int kAllColumns[] = {kExportIndex,        kExportNumber,      kExportStatus,
                               kExportLatestNumber, kExportLatestTitle, kExportPlace};

std::string title_of(int column) {
    return column == kExplanation ? export_column_title(kExportReason)
                                  : export_column_title(column);
}

std::string cell_of(const Row& row, int column) {
    return column == kExplanation ? export_utf8(row_explanation(row))
                                  : export_cell_utf8(row, column);
}

struct Count {
    std::string label;
    int value = 0;
};

// In the order the report lists them; the rows not checked only when some are.
std::vector<Count> counts_of(const std::vector<Row>& rows) {
    StatusTally tally;
    for (const Row& row : rows)
        tally.add(row.status);
    const auto label = [](Status s) { return export_utf8(status_text(s)); };
    std::vector<Count> counts = {
        {label(Status::kCurrent), tally.current},   {label(Status::kNewer), tally.newer},
        {label(Status::kUpcoming), tally.upcoming}, {label(Status::kAbolished), tally.abolished},
        {label(Status::kUnknown), tally.unknown},   {"较上次变化", changed_row_count(rows)},
    };
    if (const int unchecked = static_cast<int>(rows.size()) - tally.checked(); unchecked > 0)
        counts.push_back({"未查询", unchecked});
    counts.push_back({"合计", static_cast<int>(rows.size())});
    return counts;
}

// The rows needing attention, most pressing kind first, list order within a kind.
std::vector<const Row*> rows_needing_action(const std::vector<Row>& rows) {
    std::vector<const Row*> needs;
    for (const Row& row : rows) {
        if (row_attention(row) != Attention::kNone) needs.push_back(&row);
    }
    std::stable_sort(needs.begin(), needs.end(), [](const Row* a, const Row* b) {
        return row_attention(*a) < row_attention(*b);
    });
    return needs;
}

std::string fill_colour(Status status) {
    const std::uint32_t fill = status_fill(status);
    if (fill == kNoFill) return {};
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(fill & 0xFFFFFF));
    return colour;
}

constexpr char kStyle[] =
    R"(body { font-family: "Noto Sans CJK SC", "Source Han Sans SC", "Microsoft YaHei", "SimSun", sans-serif; margin: 2em; color: #000; background: #fff; }
h1 { font-size: 1.6em; margin-bottom: 0.3em; }
h2 { font-size: 1.2em; margin-top: 1.5em; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid #888; padding: 0.25em 0.5em; text-align: left; vertical-align: top; }
th { background: #eee; }
td { white-space: pre-wrap; }
table.facts, table.counts { width: auto; }
table.counts td { text-align: right; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
p.none { color: #444; }
@page { size: A4; margin: 15mm; }
@media print {
  body { margin: 0; font-size: 9.5pt; }
  h2 { break-after: avoid; page-break-after: avoid; }
  th { background: #eee; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  td { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";

void html_table(std::ostream& out, const std::vector<const Row*>& rows, const int* columns,
                std::size_t column_count) {
    out << "<table>\n<thead><tr>";
    for (std::size_t c = 0; c < column_count; ++c)
        out << "<th>" << text::escape_html(title_of(columns[c])) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (const Row* row : rows) {
        out << "<tr>";
        for (std::size_t c = 0; c < column_count; ++c) {
            const std::string colour =
                columns[c] == kExportStatus ? fill_colour(row->status) : std::string();
            out << (colour.empty() ? "<td>" : "<td style=\"background: " + colour + "\">")
                << text::escape_html(cell_of(*row, columns[c])) << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n";
}

void write_html(std::ostream& out, const ReportFacts& facts, const std::vector<Row>& rows,
                const std::vector<const Row*>& needs, const std::vector<const Row*>& all) {
    const std::string name = text::escape_html(facts.list_name);
    out << "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<title>" << kTitle << "：" << name << "</title>\n<style>\n"
        << kStyle << "</style>\n</head>\n<body>\n<h1>" << kTitle << "</h1>\n"
        << "<table class=\"facts\">\n"
        << "<tr><th>清单</th><td>" << name << "</td></tr>\n"
        << "<tr><th>查新时间</th><td>"
        << text::escape_html(store::local_date_time(facts.checked_at)) << "</td></tr>\n"
        << "<tr><th>查询网站</th><td>" << text::escape_html(facts.host) << "</td></tr>\n"
        << "</table>\n<h2>统计</h2>\n<table class=\"counts\">\n<tr>";
    const std::vector<Count> counts = counts_of(rows);
    for (const Count& count : counts)
        out << "<th>" << text::escape_html(count.label) << "</th>";
    out << "</tr>\n<tr>";
    for (const Count& count : counts)
        out << "<td>" << count.value << "</td>";
    out << "</tr>\n</table>\n";

    out << "<section id=\"needs\">\n<h2>需处理（" << needs.size() << "）</h2>\n";
    if (needs.empty()) {
        out << "<p class=\"none\">没有需要处理的标准。</p>\n";
    } else {
        html_table(out, needs, kNeedsColumns, std::size(kNeedsColumns));
    }
    out << "</section>\n<section id=\"all\">\n<h2>全部（" << all.size() << "）</h2>\n";
    html_table(out, all, kAllColumns, std::size(kAllColumns));
    out << "</section>\n</body>\n</html>\n";
}

void markdown_table(std::ostream& out, const std::vector<const Row*>& rows, const int* columns,
                    std::size_t column_count) {
    out << '|';
    for (std::size_t c = 0; c < column_count; ++c)
        out << ' ' << text::escape_markdown_cell(title_of(columns[c])) << " |";
    out << "\n|";
    for (std::size_t c = 0; c < column_count; ++c)
        out << " --- |";
    out << '\n';
    for (const Row* row : rows) {
        out << '|';
        for (std::size_t c = 0; c < column_count; ++c)
            out << ' ' << text::escape_markdown_cell(cell_of(*row, columns[c])) << " |";
        out << '\n';
    }
}

void write_markdown(std::ostream& out, const ReportFacts& facts, const std::vector<Row>& rows,
                    const std::vector<const Row*>& needs, const std::vector<const Row*>& all) {
    out << "# " << kTitle << "\n\n"
        << "- 清单：" << text::escape_markdown_cell(facts.list_name) << '\n'
        << "- 查新时间：" << store::local_date_time(facts.checked_at) << '\n'
        << "- 查询网站：" << text::escape_markdown_cell(facts.host) << "\n\n## 统计\n\n|";
    const std::vector<Count> counts = counts_of(rows);
    for (const Count& count : counts)
        out << ' ' << count.label << " |";
    out << "\n|";
    for (std::size_t c = 0; c < counts.size(); ++c)
        out << " ---: |";
    out << "\n|";
    for (const Count& count : counts)
        out << ' ' << count.value << " |";
    out << "\n\n## 需处理（" << needs.size() << "）\n\n";
    if (needs.empty()) {
        out << "没有需要处理的标准。\n";
    } else {
        markdown_table(out, needs, kNeedsColumns, std::size(kNeedsColumns));
    }
    out << "\n## 全部（" << all.size() << "）\n\n";
    markdown_table(out, all, kAllColumns, std::size(kAllColumns));
}

}  // namespace

void write_report(std::ostream& out, ReportFormat format, const ReportFacts& facts,
                  const std::vector<Row>& rows) {
    const std::vector<const Row*> needs = rows_needing_action(rows);
    std::vector<const Row*> all;
    all.reserve(rows.size());
    for (const Row& row : rows)
        all.push_back(&row);
    if (format == ReportFormat::kHtml) {
        write_html(out, facts, rows, needs, all);
    } else {
        write_markdown(out, facts, rows, needs, all);
    }
}

std::string write_report_file(const std::vector<Row>& rows, const ReportFacts& facts,
                              const std::string& path) {
    AtomicFile file(path);
    const std::optional<ReportFormat> format = report_format_of_path(path);
    if (!format) return file.failure("查新报告的文件名须以 .html 或 .md 结尾");
    if (std::string why = file.open(); !why.empty()) return why;
    write_report(file.stream(), *format, facts, rows);
    return file.commit();
}

}  // namespace stdcheck
