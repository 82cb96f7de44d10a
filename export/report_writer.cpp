#include "export/report_writer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>

#include "batch/answer_note.h"
#include "batch/attention.h"
#include "batch/change_note.h"
#include "batch/edition_match.h"
#include "batch/statuses.h"
#include "export/export_columns.h"
#include "files/atomic_file.h"
#include "store/clock.h"
#include "text/escape.h"

namespace stdcheck {

namespace {

constexpr char kTitle[] = "查新报告";

// One standard of the list, with every place it is cited: a register that
// cites it five times, in whatever form, needs it acted on once.
struct Standard {
    std::vector<const Row*> citations;  // in list order; the first answers for all
    const Row& answer() const { return *citations.front(); }
};

// The standards of the list in the order they are first cited. Citations of
// one standard are the rows whose number is the same edition once
// recognized ("GB 50016-2014（2018年版）", "GB50016—2014"); a row whose
// number is not recognized stands for itself.
std::vector<Standard> standards_of(const std::vector<Row>& rows) {
    std::vector<Standard> standards;
    std::map<text::Text, std::size_t> by_key;
    for (const Row& row : rows) {
        const TypedQuery query = prepare_query(row.cell(kColumnNumber), false);
        const text::Text key = query.typed ? query.normalized : "\x01" + row.cell(kColumnNumber);
        const auto [at, added] = by_key.try_emplace(key, standards.size());
        if (added) standards.emplace_back();
        standards[at->second].citations.push_back(&row);
    }
    return standards;
}

bool unanswered(const Standard& s) {
    return s.answer().details.failure.failed();
}

// Where each citation stands: its place in the file, else its line in the list.
std::string places(const Standard& s) {
    std::string out;
    for (const Row* row : s.citations) {
        if (!out.empty()) out += "、";
        out += row->details.place.empty() ? "第" + export_utf8(row->cell(kColumnIndex)) + "行"
                                          : row->details.place.str();
    }
    return out;
}

// Whether the answer came from the site in this run or from the store, and
// when the site was last asked (this run's time the report gives once).
std::string answered_by(const Standard& s) {
    const RowDetails& d = s.answer().details;
    if (d.asked_at == 0) return "—";
    if (!d.from_store) return "网站（本次）";
    return "本地记录（网站答于 " + store::local_date_time(d.asked_at) + "）";
}

// The table cells a report has, by what they show.
enum class Cell {
    kNumber,       // the standard as the list first cites it
    kStatus,       // 是否现行
    kLatest,       // 最新标准编号
    kTitle,        // 最新标准名称
    kExplanation,  // 说明: why 未知, then the site's notes
    kReason,       // why the site gave no answer
    kChange,       // 较上次变化
    kAnsweredBy,   // 答复
    kPlaces,       // 引用位置
};

std::string title_of(Cell cell) {
    switch (cell) {
        case Cell::kNumber:
            return export_column_title(kExportNumber);
        case Cell::kStatus:
            return export_column_title(kExportStatus);
        case Cell::kLatest:
            return export_column_title(kExportLatestNumber);
        case Cell::kTitle:
            return export_column_title(kExportLatestTitle);
        case Cell::kExplanation:
            return export_column_title(kExportReason);
        case Cell::kReason:
            return "未得到答复的原因";
        case Cell::kChange:
            return export_column_title(kExportChangeNote);
        case Cell::kAnsweredBy:
            return "答复";
        case Cell::kPlaces:
            return "引用位置";
    }
    return {};
}

std::string cell_of(const Standard& s, Cell cell) {
    const Row& row = s.answer();
    switch (cell) {
        case Cell::kNumber:
            return export_cell_utf8(row, kExportNumber);
        case Cell::kStatus:
            return export_cell_utf8(row, kExportStatus);
        case Cell::kLatest:
            return export_cell_utf8(row, kExportLatestNumber);
        case Cell::kTitle:
            return export_cell_utf8(row, kExportLatestTitle);
        case Cell::kExplanation:
            return export_utf8(row_explanation(row));
        case Cell::kReason:
            return export_utf8(row_reason(row));
        case Cell::kChange:
            return export_cell_utf8(row, kExportChangeNote);
        case Cell::kAnsweredBy:
            return answered_by(s);
        case Cell::kPlaces:
            return places(s);
    }
    return {};
}

constexpr Cell kNeedsCells[] = {Cell::kNumber, Cell::kStatus,     Cell::kLatest, Cell::kExplanation,
                                Cell::kChange, Cell::kAnsweredBy, Cell::kPlaces};
constexpr Cell kUnansweredCells[] = {Cell::kNumber, Cell::kReason, Cell::kPlaces};
constexpr Cell kAllCells[] = {Cell::kNumber, Cell::kStatus,     Cell::kLatest,
                              Cell::kTitle,  Cell::kAnsweredBy, Cell::kPlaces};

// One line of the counts: standards and citations.
struct Count {
    std::string label;
    int standards = 0;
    int citations = 0;
};

// In the order the report lists them; the rows not checked only when some are.
std::vector<Count> counts_of(const std::vector<Standard>& standards) {
    std::vector<Count> counts;
    const auto count = [&](std::string label, const auto& holds) {
        Count c{std::move(label)};
        for (const Standard& s : standards) {
            if (!holds(s)) continue;
            ++c.standards;
            c.citations += static_cast<int>(s.citations.size());
        }
        counts.push_back(std::move(c));
    };
    for (const Status status : {Status::kCurrent, Status::kNewer, Status::kUpcoming,
                                Status::kAbolished, Status::kUnknown}) {
        count(export_utf8(status_text(status)),
              [status](const Standard& s) { return s.answer().status == status; });
    }
    count("新版本即将实施", [](const Standard& s) {
        return s.answer().status == Status::kCurrent && !s.answer().details.upcoming_number.empty();
    });
    count("较上次变化", [](const Standard& s) { return row_changed(s.answer()); });
    count("未得到答复", unanswered);
    const Count unchecked = [&] {
        Count c{"未查询"};
        for (const Standard& s : standards) {
            if (s.answer().status != Status::kNone) continue;
            ++c.standards;
            c.citations += static_cast<int>(s.citations.size());
        }
        return c;
    }();
    if (unchecked.standards > 0) counts.push_back(unchecked);
    count("合计", [](const Standard&) { return true; });
    return counts;
}

// The standards needing attention and answered, most pressing kind first,
// list order within a kind; those the site gave no answer for are listed apart.
std::vector<const Standard*> needing_action(const std::vector<Standard>& standards) {
    std::vector<const Standard*> needs;
    for (const Standard& s : standards) {
        if (!unanswered(s) && row_attention(s.answer()) != Attention::kNone) needs.push_back(&s);
    }
    std::stable_sort(needs.begin(), needs.end(), [](const Standard* a, const Standard* b) {
        return row_attention(a->answer()) < row_attention(b->answer());
    });
    return needs;
}

std::string hex_colour(std::uint32_t fill) {
    if (fill == kNoFill) return {};
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(fill & 0xFFFFFF));
    return colour;
}

// The fill a cell is shown on: the status's, and the changed rows' colour on
// what changed.
std::string fill_of(const Standard& s, Cell cell) {
    if (cell == Cell::kStatus) return hex_colour(status_fill(s.answer().status));
    if (cell == Cell::kChange && row_changed(s.answer())) return hex_colour(kChangedFill);
    return {};
}

// Page numbers: the print style's margin box for a browser, the footer with
// its page fields for a word processor that opens the page (LibreOffice), and
// hidden from the screen.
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
table.sign { width: 100%; margin-top: 2em; }
table.sign th { width: 8%; }
table.sign td { height: 2.5em; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
p.none { color: #444; }
div.footer { display: none; }
@page { size: A4; margin: 15mm; @bottom-center { content: "第 " counter(page) " 页，共 " counter(pages) " 页"; font-size: 9pt; } }
@media print {
  body { margin: 0; font-size: 9.5pt; }
  h2 { break-after: avoid; page-break-after: avoid; }
  th { background: #eee; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  td { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";

constexpr char kFooter[] =
    "<div title=\"footer\" class=\"footer\"><p>第 <sdfield type=PAGE subtype=RANDOM "
    "format=PAGE>1</sdfield> 页，共 <sdfield type=DOCSTAT subtype=PAGE "
    "format=PAGE>1</sdfield> 页</p></div>\n";

template <std::size_t N>
void html_table(std::ostream& out, const std::vector<const Standard*>& standards,
                const Cell (&cells)[N]) {
    out << "<table>\n<thead><tr>";
    for (const Cell cell : cells)
        out << "<th>" << text::escape_html(title_of(cell)) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (const Standard* s : standards) {
        out << "<tr>";
        for (const Cell cell : cells) {
            // A status in one line: a word processor opening the page wraps
            // what the attribute does not hold together.
            const std::string colour = fill_of(*s, cell);
            out << "<td" << (cell == Cell::kStatus ? " nowrap" : "")
                << (colour.empty() ? "" : " style=\"background: " + colour + "\"") << ">"
                << text::escape_html(cell_of(*s, cell)) << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n";
}

// The report's parts, the same in both forms.
struct Parts {
    std::vector<Standard> standards;
    std::vector<const Standard*> needs, unanswered, all;
    std::vector<Count> counts;
    int citations = 0;
};

Parts parts_of(const std::vector<Row>& rows) {
    Parts p;
    p.standards = standards_of(rows);
    p.needs = needing_action(p.standards);
    for (const Standard& s : p.standards) {
        p.all.push_back(&s);
        if (unanswered(s)) p.unanswered.push_back(&s);
    }
    p.counts = counts_of(p.standards);
    p.citations = static_cast<int>(rows.size());
    return p;
}

std::string all_heading(const Parts& p) {
    return "全部（" + std::to_string(p.standards.size()) + " 项标准，" +
           std::to_string(p.citations) + " 处引用）";
}

void write_html(std::ostream& out, const ReportFacts& facts, const Parts& p) {
    const std::string name = text::escape_html(facts.list_name);
    out << "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<title>" << kTitle << "：" << name << "</title>\n<style>\n"
        << kStyle << "</style>\n</head>\n<body>\n"
        << kFooter << "<h1>" << kTitle << "</h1>\n"
        << "<table class=\"facts\">\n"
        << "<tr><th>清单</th><td>" << name << "</td></tr>\n"
        << "<tr><th>查新时间</th><td>"
        << text::escape_html(store::local_date_time(facts.checked_at)) << "</td></tr>\n"
        << "<tr><th>查询网站</th><td>" << text::escape_html(facts.host) << "</td></tr>\n"
        << "</table>\n<h2>统计</h2>\n<table class=\"counts\">\n"
        << "<thead><tr><th></th><th>标准</th><th>引用</th></tr></thead>\n<tbody>\n";
    for (const Count& count : p.counts) {
        out << "<tr><th>" << text::escape_html(count.label) << "</th><td>" << count.standards
            << "</td><td>" << count.citations << "</td></tr>\n";
    }
    out << "</tbody>\n</table>\n";

    out << "<section id=\"needs\">\n<h2>需处理（" << p.needs.size() << " 项标准）</h2>\n";
    if (p.needs.empty()) {
        out << "<p class=\"none\">没有需要处理的标准。</p>\n";
    } else {
        html_table(out, p.needs, kNeedsCells);
    }
    out << "</section>\n";
    if (!p.unanswered.empty()) {
        out << "<section id=\"unanswered\">\n<h2>未得到答复（" << p.unanswered.size()
            << " 项标准）</h2>\n";
        html_table(out, p.unanswered, kUnansweredCells);
        out << "</section>\n";
    }
    out << "<section id=\"all\">\n<h2>" << all_heading(p) << "</h2>\n";
    html_table(out, p.all, kAllCells);
    out << "</section>\n"
        // Blank cells sized by attributes: a word processor keeps those too.
        << "<table class=\"sign\" width=\"100%\">\n<tr><th>查新人</th><td width=\"25%\" "
           "height=\"48\"></td><th>审核</th><td width=\"25%\"></td><th>日期</th><td "
           "width=\"25%\"></td></tr>\n</table>\n</body>\n</html>\n";
}

template <std::size_t N>
void markdown_table(std::ostream& out, const std::vector<const Standard*>& standards,
                    const Cell (&cells)[N]) {
    out << '|';
    for (const Cell cell : cells)
        out << ' ' << text::escape_markdown_cell(title_of(cell)) << " |";
    out << "\n|";
    for (std::size_t c = 0; c < N; ++c)
        out << " --- |";
    out << '\n';
    for (const Standard* s : standards) {
        out << '|';
        for (const Cell cell : cells)
            out << ' ' << text::escape_markdown_cell(cell_of(*s, cell)) << " |";
        out << '\n';
    }
}

void write_markdown(std::ostream& out, const ReportFacts& facts, const Parts& p) {
    out << "# " << kTitle << "\n\n"
        << "- 清单：" << text::escape_markdown_cell(facts.list_name) << '\n'
        << "- 查新时间：" << store::local_date_time(facts.checked_at) << '\n'
        << "- 查询网站：" << text::escape_markdown_cell(facts.host) << "\n\n## 统计\n\n"
        << "|  | 标准 | 引用 |\n| --- | ---: | ---: |\n";
    for (const Count& count : p.counts)
        out << "| " << count.label << " | " << count.standards << " | " << count.citations
            << " |\n";
    out << "\n## 需处理（" << p.needs.size() << " 项标准）\n\n";
    if (p.needs.empty()) {
        out << "没有需要处理的标准。\n";
    } else {
        markdown_table(out, p.needs, kNeedsCells);
    }
    if (!p.unanswered.empty()) {
        out << "\n## 未得到答复（" << p.unanswered.size() << " 项标准）\n\n";
        markdown_table(out, p.unanswered, kUnansweredCells);
    }
    out << "\n## " << all_heading(p) << "\n\n";
    markdown_table(out, p.all, kAllCells);
    out << "\n查新人：__________　　审核：__________　　日期：__________\n";
}

}  // namespace

void write_report(std::ostream& out, ReportFormat format, const ReportFacts& facts,
                  const std::vector<Row>& rows) {
    const Parts parts = parts_of(rows);
    if (format == ReportFormat::kHtml) {
        write_html(out, facts, parts);
    } else {
        write_markdown(out, facts, parts);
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
