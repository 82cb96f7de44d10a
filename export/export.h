// Exporting the batch list's rows as a spreadsheet, a CSV file or JSON, with
// the columns of core/export_columns.h. Texts inside the system are GBK; what
// these write is UTF-8.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "batch/row_store.h"

namespace stdcheck {

enum class ExportFormat { kXlsx, kCsv, kJson };

// Writes `rows`, in list order, to `path` (a UTF-8 file-system path) through a
// temporary file beside it that is renamed into place. "" on success; else one
// line of UTF-8 saying why ("cannot write out.xlsx: Permission denied"), with
// no half-written file and no temporary file left, and an existing file at
// `path` as it was.
std::string export_rows(const std::vector<Row>& rows, ExportFormat format, const std::string& path);

// CSV: a byte-order mark, then the titles and one record per row, CR LF after
// each; a field holding a comma, a double quote, CR or LF is quoted, its
// quotes doubled. A field that a spreadsheet would take for a formula (one
// starting with "=", "+", "-", "@", a tab or CR) is written after a single
// quote, so that text from the search site can never run as one.
void write_csv(std::ostream& out, const std::vector<Row>& rows);

// JSON: an array of one object per row, in list order, with the keys index,
// number, status, latest_number, latest_title, latest_publish_date,
// latest_publisher, edition_status, http_status and url. `index` is column 0
// as an integer (see index_value), 0 when the label is not one: no import
// numbers a row 0. A byte sequence that is not GBK becomes U+FFFD.
void write_json(std::ostream& out, const std::vector<Row>& rows);

// The spreadsheet, written straight to `path` by libxlsxwriter (export_rows
// gives it a temporary file). "" on success, else why, without the path.
std::string write_xlsx(const std::string& path, const std::vector<Row>& rows);

}  // namespace stdcheck
