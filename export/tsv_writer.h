// The TSV output: the list's own five columns, tab-separated, one row a line,
// each cell escaped by the "tsv cell" rule so that it stays on its line and
// in its field. What `stdcheck batch` prints unless told otherwise.
#pragma once

#include <ostream>
#include <vector>

#include "batch/row_store.h"

namespace stdcheck {

void write_tsv(std::ostream& out, const std::vector<Row>& rows);

}  // namespace stdcheck
