// The table (.xlsx, .csv, .tsv) the batch list was last imported from, kept
// so that 导出 can offer 写回原表: the results written back beside its columns.
#pragma once

#include <optional>

#include "export/register_file.h"

namespace stdcheck {

// None after an import from a text list, a document or the clipboard.
const std::optional<RegisterSource>& imported_table();
void set_imported_table(std::optional<RegisterSource> table);

}  // namespace stdcheck
