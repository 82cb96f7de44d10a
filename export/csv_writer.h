// The CSV output: what a spreadsheet program opens as UTF-8 and splits right.
#pragma once

#include <ostream>
#include <vector>

#include "batch/row_store.h"

namespace stdcheck {

// A byte-order mark, then the titles and one record per row, CR LF after
// each, every field by the "csv field" rule of text/escape.h.
void write_csv(std::ostream& out, const std::vector<Row>& rows);

}  // namespace stdcheck
