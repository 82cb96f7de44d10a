// Exporting the batch list's rows as TSV, CSV, JSON or an Excel workbook,
// with the columns of export/export_columns.h: the format a name asks for,
// and the one call that writes a file whole or not at all. Texts inside the
// system are GBK; what the writers write is UTF-8.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/row_store.h"
#include "export/csv_writer.h"
#include "export/json_writer.h"
#include "export/tsv_writer.h"
#include "export/xlsx_writer.h"

namespace stdcheck {

enum class ExportFormat { kTsv, kCsv, kJson, kXlsx };

// "tsv", "csv", "json" or "xlsx"; nullopt for any other name.
std::optional<ExportFormat> format_named(std::string_view name);
// The format a file name's extension says, any case: .xlsx, .csv, .json, .tsv
// or .txt (TSV); nullopt for another extension or none.
std::optional<ExportFormat> format_of_path(std::string_view path);
// The name format_named takes.
const char* format_name(ExportFormat format);

// The two forms of the 查新报告 (export/report_writer.h).
enum class ReportFormat { kHtml, kMarkdown };

// The form a report's file name asks for, any case: .html or .htm, or .md;
// nullopt for another extension or none.
std::optional<ReportFormat> report_format_of_path(std::string_view path);

// Writes `rows`, in list order, to `path` (a UTF-8 file-system path) through a
// temporary file beside it that is renamed into place. "" on success; else one
// line of UTF-8 saying why ("cannot write out.xlsx: Permission denied"), with
// no half-written file and no temporary file left, and an existing file at
// `path` as it was. `cells` is for TSV alone.
std::string export_rows(const std::vector<Row>& rows, ExportFormat format, const std::string& path,
                        TsvCells cells = TsvCells::kSpreadsheetText);

// Writes `rows` to a stream in a format that can go to one (all but kXlsx,
// which writes nothing); the stream keeps any failure.
void write_rows(std::ostream& out, ExportFormat format, const std::vector<Row>& rows,
                TsvCells cells = TsvCells::kSpreadsheetText);

}  // namespace stdcheck
