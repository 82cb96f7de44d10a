// The JSON output: one object per row, for programs that read the results.
#pragma once

#include <ostream>
#include <vector>

#include "batch/row_store.h"

namespace stdcheck {

// An array of one object per row, in list order: a key for every export
// column (export_column_key: index, number, status, latest_number,
// latest_title, latest_publish_date, latest_publisher, edition_status,
// reason, url), then http_status. `index` is column 0 as an integer (see
// index_value), 0 when the label is not one: no import numbers a row 0.
// Strings by the "json string" rule; a byte sequence that is not GBK becomes
// U+FFFD.
void write_json(std::ostream& out, const std::vector<Row>& rows);

}  // namespace stdcheck
