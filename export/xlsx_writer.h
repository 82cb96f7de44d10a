// The workbook output, through libxlsxwriter: one sheet, the titles bold and
// frozen above an autofilter, each status cell coloured by its status and the
// search URLs as links.
#pragma once

#include <string>
#include <vector>

#include "batch/row_store.h"
#include "lists/xls_list.h"

namespace stdcheck {

// The most characters a cell holds; a longer text is cut to it, ending in
// kCutMark, and the rest of the workbook is written as usual.
constexpr std::size_t kMaxCellCharacters = 32767;
// Ends a cell cut to kMaxCellCharacters, so the reader sees text is missing.
inline constexpr char kCutMark[] = "…（已截断）";

// Writes straight to `path` (export_rows gives it a temporary file). "" on
// success, else why, without the path.
std::string write_xlsx(const std::string& path, const std::vector<Row>& rows);

// A new workbook at `path` holding an older one's `sheets`: each by its name,
// each cell where it stood, text as text, numbers as numbers, dates and
// times as such; each column as wide as what it holds. "" on success, else
// why, without the path.
std::string write_xlsx_copy(const std::string& path, const std::vector<XlsSheet>& sheets);

// `utf8` as a cell holds it: escaped by the "excel text" rule and, when that
// is longer than kMaxCellCharacters, cut at a character to end in kCutMark.
std::string xlsx_cell_text(std::string_view utf8);

}  // namespace stdcheck
