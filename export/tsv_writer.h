// The TSV output: the list's own five columns, tab-separated, one row a line,
// each cell escaped by the "tsv cell" rule so that it stays on its line and
// in its field. What `stdcheck batch` prints unless told otherwise.
#pragma once

#include <ostream>
#include <vector>

#include "batch/row_store.h"

namespace stdcheck {

// What becomes of a cell a spreadsheet would take for a formula: the
// "spreadsheet text" rule of text/escape.h makes it text, as in CSV; --literal
// writes every cell's bytes as they came.
enum class TsvCells { kSpreadsheetText, kAsWritten };

void write_tsv(std::ostream& out, const std::vector<Row>& rows,
               TsvCells cells = TsvCells::kSpreadsheetText);

}  // namespace stdcheck
