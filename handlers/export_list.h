// 导出: writing the checked list where the user says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "export/register_file.h"
#include "handlers/controls.h"

namespace stdcheck {

// What came of it, for the window to say in one line.
struct ExportOutcome {
    bool asked = false;  // false: the user cancelled
    int rows = 0;
    std::string path;   // UTF-8, as written
    std::string error;  // one line, UTF-8; "" when written
    std::string note;   // one line, UTF-8, on a table written back: "" or e.g. where titles went
};
// Asks where to write and writes every row with its details in the format the
// name's extension says (.xlsx, .csv, .json; .tsv or .txt as TSV), .xlsx added
// to a name without one. Another extension is refused, with nothing written;
// so is the list's own file `list_file` (ImportOutcome::file), by any name,
// which the export would replace.
ExportOutcome export_list(SaveDialog& dialog, BatchList& list,
                          const std::filesystem::path& list_file = {});

// 写回原表, offered beside the plain export while the list came from a table
// (`table`, as the import gave it): asks where to write, suggesting "NAME（查询结果）.EXT"
// beside the table, and writes the table there with the result columns added,
// each row's results on the row its number came from. The name must keep the
// table's extension; the table itself is written only when the user names it.
// Without a table nothing is asked.
ExportOutcome write_back_register(SaveDialog& dialog, BatchList& list,
                                  const std::optional<RegisterSource>& table);

// 查新报告, offered beside the plain export: asks where to write, suggesting
// "NAME（查新报告）.html" beside the list's file `list_file` ("清单（查新报告）.html"
// where the list has none), and writes the report there, as a page for .html
// or .htm, as Markdown for .md; .html is added to a name without an extension
// and another extension is refused, as is the list's own file. `checked_at`
// (Unix seconds) and `host` (UTF-8) are when and where the list was checked.
ExportOutcome export_report(SaveDialog& dialog, BatchList& list,
                            const std::filesystem::path& list_file, std::int64_t checked_at,
                            const std::string& host);

}  // namespace stdcheck
