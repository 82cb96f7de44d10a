#include "export/register_file.h"

#include <iterator>
#include <map>

#include "annotate/annotate.h"
#include "batch/statuses.h"
#include "export/export_columns.h"
#include "files/extension.h"
#include "lists/list_file.h"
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

enum class TableKind { kXlsx, kCsv, kTsv };

TableKind kind_of(const std::string& path) {
    const std::string extension = lowered_extension(path);
    if (extension == "csv") return TableKind::kCsv;
    if (extension == "tsv") return TableKind::kTsv;
    return TableKind::kXlsx;
}

std::string not_a_table(const RegisterSource& source) {
    return text::one_line(source.path + " is no .xlsx, .csv or .tsv table to write back to");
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

std::string check_register(const RegisterSource& source) {
    if (!is_table_file(source.path)) return not_a_table(source);
    const TableKind kind = kind_of(source.path);
    const annotate::Result result =
        kind == TableKind::kXlsx
            ? annotate::check_xlsx(source.bytes, register_titles().size())
            : annotate::check_csv(source.bytes, kind == TableKind::kCsv ? ',' : '\t');
    if (result.ok) return {};
    return text::one_line("cannot write the results back to " + source.path + ": " +
                          result.message);
}

RegisterWritten write_register(const RegisterSource& source, const std::vector<Row>& rows,
                               const std::string& out_path) {
    RegisterWritten written;
    if (!is_table_file(source.path)) {
        written.error = not_a_table(source);
        return written;
    }
    annotate::Annotation annotation;
    annotation.titles = register_titles();
    annotation.header_row = source.header_row;
    // A workbook shows the statuses on the fills the export has them on, and
    // the answer's day as a date.
    for (std::size_t i = 0; i < std::size(kRegisterColumns); ++i) {
        if (kRegisterColumns[i].column == kExportStatus)
            annotation.status_column = static_cast<int>(i);
        if (kRegisterColumns[i].column == kExportAnsweredOn)
            annotation.date_column = static_cast<int>(i);
    }
    for (const Status s : kRowStatuses)
        annotation.status_fills[text::gbk_to_utf8(status_text(s))] = status_fill(s);
    // Each sheet row's results, column by column, one part per number in it.
    std::map<int, std::vector<std::vector<std::string>>> parts;
    for (const Row& row : rows) {
        if (row.details.sheet_row <= 0) continue;  // typed or pasted: no row of the register
        auto& columns = parts[row.details.sheet_row];
        columns.resize(std::size(kRegisterColumns));
        for (std::size_t i = 0; i < std::size(kRegisterColumns); ++i)
            columns[i].push_back(export_cell_utf8(row, kRegisterColumns[i].column));
    }
    for (const auto& [sheet_row, columns] : parts) {
        std::vector<std::string>& cells = annotation.rows[sheet_row];
        for (const std::vector<std::string>& column : columns)
            cells.push_back(joined(column));
    }
    const TableKind kind = kind_of(source.path);
    const annotate::Result result =
        kind == TableKind::kXlsx
            ? annotate::annotate_xlsx(source.bytes, annotation, out_path)
            : annotate::annotate_csv(source.bytes, kind == TableKind::kCsv ? ',' : '\t', annotation,
                                     out_path);
    (result.ok ? written.note : written.error) = text::one_line(result.message);
    if (!result.ok && written.error.empty())
        written.error = "cannot write " + text::one_line(out_path);
    return written;
}

}  // namespace stdcheck
