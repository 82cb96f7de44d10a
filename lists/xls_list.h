// Older Excel workbooks (.xls, BIFF in an OLE compound file), read through
// FreeXL in a child process: each worksheet's number column with the table's
// column rule, places naming the sheet ("Sheet1!B7") as in an .xlsx.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lists/list_read.h"

namespace stdcheck {

// One worksheet's name (UTF-8) and what it holds, read on its own.
struct SheetList {
    std::string name;
    ListRead read;
};

// Every worksheet, in the workbook's order. A workbook that cannot be read
// (damaged, password-protected, past a cap) gives no sheets and `failure`
// holds why; a sheet past a cap of its own carries its error in its read.
std::vector<SheetList> read_xls_sheets(std::string_view bytes, ListRead& failure);

// The first worksheet's read, or why the workbook cannot be read.
ListRead read_xls_list(std::string_view bytes);

}  // namespace stdcheck
