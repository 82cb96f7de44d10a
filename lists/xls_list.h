// Older Excel workbooks (.xls, BIFF in an OLE compound file), read through
// FreeXL in a child process: each worksheet's number column with the table's
// column rule, places naming the sheet ("Sheet1!B7") as in an .xlsx.
#pragma once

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

// The workbook's list: its sheets chosen as choose_sheets (lists/sheet_choice.h)
// chooses them, `sheets` naming them when given; or why it cannot be read.
ListRead read_xls_list(std::string_view bytes, const std::vector<std::string>& sheets = {});

}  // namespace stdcheck
