#include <algorithm>
#include <cctype>

#include "export/export.h"
#include "files/files.h"
#include "handlers/export_list.h"
#include "text/codepage.h"

namespace stdcheck {

namespace {

bool ends_with_ignoring_case(const std::string& s, const std::string& end) {
    return s.size() >= end.size() &&
           std::equal(end.rbegin(), end.rend(), s.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

ExportOutcome export_list(SaveDialog& dialog, BatchList& list) {
    ExportOutcome outcome;
    if (dialog.suggested_path.empty()) {
        dialog.suggested_path = run_directory() + "/" + text::utf8_to_gbk("查询结果.xlsx");
    }
    if (!dialog.ask()) return outcome;
    outcome.asked = true;
    outcome.path = text::gbk_to_utf8(dialog.file_name);
    ExportFormat format = ExportFormat::kXlsx;
    if (ends_with_ignoring_case(outcome.path, ".csv")) {
        format = ExportFormat::kCsv;
    } else if (!ends_with_ignoring_case(outcome.path, ".xlsx")) {
        const std::size_t slash = outcome.path.rfind('/');
        const std::string name = outcome.path.substr(slash == std::string::npos ? 0 : slash + 1);
        if (name.find('.') == std::string::npos) outcome.path += ".xlsx";
    }
    const std::vector<Row> rows = list.snapshot();
    outcome.rows = static_cast<int>(rows.size());
    outcome.error = export_rows(rows, format, outcome.path);
    // The next question starts where this one ended.
    dialog.suggested_path = text::utf8_to_gbk(outcome.path);
    return outcome;
}

}  // namespace stdcheck
