// A CSV (separator ',') or TSV ('\t') table with RFC 4180 quoting, in the
// encodings of a text list. The numbers are the non-blank cells of the column
// headed 待查标准编号, 标准编号, 标准号 or 编号 in the first non-blank row
// (that row is then skipped), else of the first column. Places are "第N行" with
// N the record; fields over kMaxListField and unreadable bytes are handled as
// in a text list.
#pragma once

#include <string_view>

#include "lists/list_read.h"

namespace stdcheck {

ListRead read_csv_list(std::string_view bytes, char separator);

}  // namespace stdcheck
