// Which part of a workbook's archive is its first sheet, found as the
// package's relationships point: the package to the workbook, the workbook's
// first <sheet> to its part.
#pragma once

#include <optional>
#include <string>

#include "annotate/workbook_archive.h"

namespace annotate {

// The first sheet's part name; nullopt with `error` set when there is none.
std::optional<std::string> first_sheet_part(WorkbookArchive& archive, std::string& error);

}  // namespace annotate
