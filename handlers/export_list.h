// 导出: writing the checked list where the user says.
#pragma once

#include <string>

#include "handlers/controls.h"

namespace stdcheck {

// What came of it, for the window to say in one line.
struct ExportOutcome {
    bool asked = false;  // false: the user cancelled
    int rows = 0;
    std::string path;   // UTF-8, as written
    std::string error;  // one line, UTF-8; "" when written
};
// Asks where to write and writes every row with its details in the format the
// name's extension says (.xlsx, .csv, .json; .tsv or .txt as TSV), .xlsx added
// to a name without one. Another extension is refused, with nothing written.
ExportOutcome export_list(SaveDialog& dialog, BatchList& list);

}  // namespace stdcheck
