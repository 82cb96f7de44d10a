// The first sheet of an XLSX workbook, with the table's column rule. Integer
// numbers read as their digits (50001), other numbers in their shortest
// round-trip form, booleans as TRUE and FALSE.
#pragma once

#include <string_view>

#include "lists/list_read.h"

namespace stdcheck {

ListRead read_xlsx_list(std::string_view bytes);

}  // namespace stdcheck
