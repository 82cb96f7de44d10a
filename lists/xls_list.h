// Older Excel workbooks (.xls, BIFF in an OLE compound file), read through
// FreeXL in a child process: each worksheet's number column with the table's
// column rule, places naming the sheet ("Sheet1!B7") as in an .xlsx.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lists/list_read.h"
#include "lists/sheet_choice.h"

namespace stdcheck {

// Every worksheet, in the workbook's order. A workbook that cannot be read
// (damaged, password-protected, past a cap) gives no sheets and `failure`
// holds why; a sheet past a cap of its own carries its error in its read.
std::vector<SheetList> read_xls_sheets(std::string_view bytes, ListRead& failure);

// Whether `bytes` are an older workbook's (BIFF in a compound file), not
// an .xlsx or a text table saved under its name.
bool holds_older_workbook(std::string_view bytes);

// One cell of an older workbook as it keeps it.
struct XlsCell {
    std::uint32_t row = 0;  // 0-based
    std::uint32_t column = 0;
    enum Kind { kText, kNumber, kDate, kDateTime, kTime } kind = kText;
    std::string text;   // UTF-8; a date "yyyy-mm-dd", a time "hh:mm:ss", both for kDateTime
    double number = 0;  // kNumber's value
};
struct XlsSheet {
    std::string name;            // UTF-8, as the list names it
    std::vector<XlsCell> cells;  // in order, row by row
};

// Every worksheet's every cell, whole, in the workbook's order: what a copy
// of it keeps. A workbook that cannot be read gives none and `failure` holds why.
std::vector<XlsSheet> read_xls_cells(std::string_view bytes, ListRead& failure);

// The workbook's list: its sheets chosen as choose_sheets (lists/sheet_choice.h)
// chooses them, `sheets` naming them when given; or why it cannot be read.
ListRead read_xls_list(std::string_view bytes, const std::vector<std::string>& sheets = {});

}  // namespace stdcheck
