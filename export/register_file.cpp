#include "export/register_file.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <map>

#include "annotate/annotate.h"
#include "batch/answer_note.h"
#include "batch/attention.h"
#include "batch/statuses.h"
#include "export/export_columns.h"
#include "export/xlsx_writer.h"
#include "files/atomic_file.h"
#include "files/extension.h"
#include "lists/list_file.h"
#include "lists/xls_list.h"
#include "text/codepage.h"
#include "text/one_line.h"

namespace stdcheck {

namespace {

// The result columns, in order: export columns, read and titled as the export
// has them, save the change note's title, which says what it compares.
struct RegisterColumn {
    ExportColumn column;
    const char* own_title;  // nullptr: the export's title
};
constexpr RegisterColumn kRegisterColumns[] = {
    {kExportStatus, nullptr},      {kExportLatestNumber, nullptr},
    {kExportLatestTitle, nullptr}, {kExportEditionStatus, nullptr},
    {kExportReason, nullptr},      {kExportNote, nullptr},
    {kExportAnsweredOn, nullptr},  {kExportChangeNote, "较上次变化"},
};

// Between the results of several numbers from one cell.
constexpr std::string_view kJoin = "；";

// The parts in order, "；" between them so each stays with its number; "" when
// every part is.
std::string joined(const std::vector<std::string>& parts) {
    bool any = false;
    for (const std::string& part : parts)
        any = any || !part.empty();
    std::string cell;
    for (std::size_t i = 0; any && i < parts.size(); ++i) {
        if (i > 0) cell += kJoin;
        cell += parts[i];
    }
    return cell;
}

enum class TableKind { kXlsx, kXls, kCsv, kTsv, kDocx, kNone };

// What the register is, by its name and, for an older workbook's, by what
// it holds (saved as .xls, an .xlsx or a text table are read as those).
TableKind kind_of(const RegisterSource& source) {
    const std::string extension = lowered_extension(source.path);
    if (write_back_extension(source.path).empty()) return TableKind::kNone;
    if (extension == "csv") return TableKind::kCsv;
    if (extension == "tsv") return TableKind::kTsv;
    if (extension == "docx") return TableKind::kDocx;
    if (holds_older_workbook(source.bytes)) return TableKind::kXls;
    if (extension == "xls" && !source.bytes.starts_with("PK\x03\x04")) return TableKind::kNone;
    return TableKind::kXlsx;
}

std::string not_a_table(const RegisterSource& source) {
    return text::one_line(source.path + " 不是能写回的 .xlsx、.xls、.csv、.tsv 表格或 .docx 文档");
}

// An older workbook's cells in a new .xlsx beside `out_path`, for the
// results to go into; its bytes, or why there are none in `error`.
std::string xlsx_copy(const RegisterSource& source, const std::string& out_path,
                      std::string& error) {
    ListRead failure;
    const std::vector<XlsSheet> sheets = read_xls_cells(source.bytes, failure);
    if (sheets.empty()) {
        error = describe(failure, source.path);
        return {};
    }
    // The library writes by name: a file of our own beside the output, gone
    // with `scratch`.
    AtomicFile scratch(out_path);
    if (std::string why = scratch.open(); !why.empty()) {
        error = std::move(why);
        return {};
    }
    if (std::string why = write_xlsx_copy(scratch.temp_path(), sheets); !why.empty()) {
        error = scratch.failure(why);
        return {};
    }
    std::ifstream in(scratch.temp_path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) error = scratch.failure("无法读回刚写的副本");
    return bytes;
}

// What a row's comment says, a paragraph a line (UTF-8): the status, the
// edition in force with its date, the site's further words, the change since
// the last check, the day of the answer.
std::vector<std::string> comment_lines(const Row& row) {
    std::vector<std::string> lines;
    const auto cell = [&row](int column) { return export_cell_utf8(row, column); };
    lines.push_back("是否现行：" + cell(kExportStatus));
    if (const std::string latest = cell(kExportLatestNumber); !latest.empty()) {
        std::string line = "现行版本：" + latest;
        if (const std::string title = cell(kExportLatestTitle); !title.empty()) line += " " + title;
        if (const std::string date = cell(kExportImplementDate); !date.empty())
            line += "，" + date + " 实施";
        lines.push_back(std::move(line));
    }
    if (const std::string why = text::gbk_to_utf8(row_explanation(row)); !why.empty())
        lines.push_back("说明：" + why);
    if (const std::string change = cell(kExportChangeNote); !change.empty())
        lines.push_back("较上次变化：" + change);
    if (const std::string day = cell(kExportAnsweredOn); !day.empty())
        lines.push_back("查询日期：" + day);
    return lines;
}

// The comments of a Word document: every row that needs attention or has
// something to say, or with `all` every checked row.
annotate::DocxComments document_comments(const std::vector<Row>& rows, bool all) {
    annotate::DocxComments comments;
    for (const Row& row : rows) {
        if (row.status == Status::kNone) continue;  // not checked
        if (!all && row_attention(row) == Attention::kNone && answer_note(row.details).empty())
            continue;
        comments.notes[row.cell(kColumnNumber)] = comment_lines(row);
    }
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (::gmtime_r(&now, &utc) != nullptr &&
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc) > 0)
        comments.date = date;
    return comments;
}

}  // namespace

const std::vector<std::string>& register_titles() {
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> t;
        for (const RegisterColumn& c : kRegisterColumns)
            t.push_back(c.own_title != nullptr ? c.own_title : export_column_title(c.column));
        return t;
    }();
    return titles;
}

RegisterSource register_source(std::string path, std::string bytes, const ListRead& read) {
    RegisterSource source{std::move(path), std::move(bytes), read.header_row, {}};
    for (const SheetSummary& sheet : read.sheets)
        if (sheet.taken) source.sheets.push_back({sheet.name, sheet.header_row});
    return source;
}

namespace {

// An annotation for each sheet of the register: those the reading found, or
// the first sheet alone; titled, with the export's date and status columns.
std::vector<annotate::Annotation> sheet_annotations(const RegisterSource& source) {
    annotate::Annotation base;
    base.titles = register_titles();
    // A workbook shows the statuses on the fills the export has them on, and
    // the answer's day as a date.
    for (std::size_t i = 0; i < std::size(kRegisterColumns); ++i) {
        if (kRegisterColumns[i].column == kExportStatus) base.status_column = static_cast<int>(i);
        if (kRegisterColumns[i].column == kExportAnsweredOn) base.date_column = static_cast<int>(i);
    }
    for (const Status s : kRowStatuses)
        base.status_fills[text::gbk_to_utf8(status_text(s))] = status_fill(s);
    std::vector<annotate::Annotation> sheets;
    if (source.sheets.empty()) {
        base.header_row = source.header_row;
        sheets.push_back(std::move(base));
    }
    for (const RegisterSheet& s : source.sheets) {
        sheets.push_back(base);
        sheets.back().sheet = s.name;
        sheets.back().header_row = s.header_row;
    }
    return sheets;
}

}  // namespace

std::string check_register(const RegisterSource& source) {
    const TableKind kind = kind_of(source);
    if (kind == TableKind::kNone) return not_a_table(source);
    // An older workbook's copy is a new workbook: it takes the results.
    if (kind == TableKind::kXls) return {};
    const annotate::Result result =
        kind == TableKind::kXlsx ? annotate::check_xlsx(source.bytes, sheet_annotations(source))
        : kind == TableKind::kDocx
            ? annotate::check_docx(source.bytes)
            : annotate::check_csv(source.bytes, kind == TableKind::kCsv ? ',' : '\t');
    if (result.ok) return {};
    return text::one_line("结果写不回 " + source.path + "：" + result.message);
}

RegisterWritten write_register(const RegisterSource& source, const std::vector<Row>& rows,
                               const std::string& out_path, bool comment_all) {
    RegisterWritten written;
    const TableKind kind = kind_of(source);
    if (kind == TableKind::kNone) {
        written.error = not_a_table(source);
        return written;
    }
    if (kind == TableKind::kDocx) {
        const annotate::Result result =
            annotate::annotate_docx(source.bytes, document_comments(rows, comment_all), out_path);
        (result.ok ? written.note : written.error) = text::one_line(result.message);
        if (!result.ok && written.error.empty())
            written.error = "无法写入 " + text::one_line(out_path);
        return written;
    }
    std::vector<annotate::Annotation> sheets = sheet_annotations(source);
    // A table has one sheet; a workbook's rows go to the sheet they name, or
    // to the first when the reading named none.
    const bool workbook = kind == TableKind::kXlsx || kind == TableKind::kXls;
    const auto sheet_of = [&](const Row& row) -> std::size_t {
        if (!workbook || source.sheets.empty() || row.details.sheet.empty()) return 0;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            if (sheets[i].sheet == row.details.sheet.str()) return i;
        }
        annotate::Annotation unlisted = sheets.front();
        unlisted.sheet = row.details.sheet.str();
        unlisted.header_row = 0;
        sheets.push_back(std::move(unlisted));
        return sheets.size() - 1;
    };
    // Each sheet row's results, column by column, one part per number in it.
    std::map<std::pair<std::size_t, int>, std::vector<std::vector<std::string>>> parts;
    for (const Row& row : rows) {
        if (row.details.sheet_row <= 0) continue;  // typed or pasted: no row of the register
        auto& columns = parts[{sheet_of(row), row.details.sheet_row}];
        columns.resize(std::size(kRegisterColumns));
        for (std::size_t i = 0; i < std::size(kRegisterColumns); ++i)
            columns[i].push_back(export_cell_utf8(row, kRegisterColumns[i].column));
    }
    for (const auto& [place, columns] : parts) {
        std::vector<std::string>& cells = sheets[place.first].rows[place.second];
        for (const std::vector<std::string>& column : columns)
            cells.push_back(joined(column));
    }
    std::string copy;
    if (kind == TableKind::kXls) {
        copy = xlsx_copy(source, out_path, written.error);
        if (!written.error.empty()) return written;
    }
    annotate::Result result =
        workbook ? annotate::annotate_xlsx(kind == TableKind::kXls ? copy : source.bytes, sheets,
                                           out_path)
                 : annotate::annotate_csv(source.bytes, kind == TableKind::kCsv ? ',' : '\t',
                                          sheets.front(), out_path);
    if (result.ok && kind == TableKind::kXls) {
        result.message =
            "已另存为 .xlsx：各工作表的表名和单元格内容照旧，原表的格式、列宽和打印设置未保留" +
            (result.message.empty() ? "" : "；" + result.message);
    }
    (result.ok ? written.note : written.error) = text::one_line(result.message);
    if (!result.ok && written.error.empty()) written.error = "无法写入 " + text::one_line(out_path);
    return written;
}

}  // namespace stdcheck
