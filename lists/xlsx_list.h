// The sheets of an XLSX workbook that hold its list, each with the table's
// column rule. Integer
// numbers read as their digits (50001), other numbers in their shortest
// round-trip form, booleans as TRUE and FALSE.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lists/list_read.h"

namespace stdcheck {

// `sheets`: the sheets to read by name; empty: the register sheets, as
// choose_sheets (lists/sheet_choice.h) takes them.
ListRead read_xlsx_list(std::string_view bytes, const std::vector<std::string>& sheets = {});

}  // namespace stdcheck
