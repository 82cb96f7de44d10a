#include "export/register_file.h"

#include <map>

#include "annotate/annotate.h"
#include "batch/stored_answers.h"
#include "export/export_columns.h"
#include "files/extension.h"
#include "lists/list_file.h"
#include "text/codepage.h"
#include "text/one_line.h"

namespace stdcheck {

namespace {

// The result columns, in register_titles() order.
enum RegisterColumn : int {
    kRegisterStatus,
    kRegisterLatestNumber,
    kRegisterLatestTitle,
    kRegisterEditionStatus,
    kRegisterReason,
    kRegisterAskedOn,
    kRegisterChange,
    kRegisterColumnCount,
};

// Between the results of several numbers from one cell.
constexpr std::string_view kJoin = "；";

std::string result_cell(const Row& row, int column) {
    switch (column) {
        case kRegisterStatus:
            return export_cell_utf8(row, kExportStatus);
        case kRegisterLatestNumber:
            return export_cell_utf8(row, kExportLatestNumber);
        case kRegisterLatestTitle:
            return export_cell_utf8(row, kExportLatestTitle);
        case kRegisterEditionStatus:
            return export_cell_utf8(row, kExportEditionStatus);
        case kRegisterReason:
            return export_cell_utf8(row, kExportReason);
        case kRegisterAskedOn:
            return row.details.asked_at == 0 ? std::string()
                                             : text::gbk_to_utf8(local_date(row.details.asked_at));
        case kRegisterChange:
            return text::gbk_to_utf8(row.details.change_note);
    }
    return {};
}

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
    static const std::vector<std::string> titles = {
        "是否现行", "最新标准编号", "最新标准名称", "本版状态", "说明", "查询日期", "较上次变化",
    };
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
    // Each sheet row's results, column by column, one part per number in it.
    std::map<int, std::vector<std::vector<std::string>>> parts;
    for (const Row& row : rows) {
        if (row.details.sheet_row <= 0) continue;  // typed or pasted: no row of the register
        auto& columns = parts[row.details.sheet_row];
        columns.resize(kRegisterColumnCount);
        for (int column = 0; column < kRegisterColumnCount; ++column)
            columns[static_cast<std::size_t>(column)].push_back(result_cell(row, column));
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
