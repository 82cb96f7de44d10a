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
// Asks where to write and writes every row with its details: .csv as CSV,
// anything else as an Excel workbook (.xlsx added when the name has no extension).
ExportOutcome export_list(SaveDialog& dialog, BatchList& list);

}  // namespace stdcheck
