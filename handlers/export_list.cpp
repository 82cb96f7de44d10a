/*
 * Carries out the three save commands: each fills the dialog's suggested path and asks, leaves
 * asked false on cancel, adds a default extension to a bare name, refuses the list's own file or a
 * name no writer takes, then snapshots the list and hands the rows to the matching writer, whose
 * error text becomes the outcome's.
 */
#include "handlers/export_list.h"

#include "export/export.h"
#include "export/report_writer.h"
#include "files/extension.h"
#include "files/files.h"
#include "lists/list_file.h"

namespace stdcheck {

namespace {

// Added to a name the user gave without an extension.
constexpr char kDefaultExtension[] = ".xlsx";
constexpr char kDefaultReportExtension[] = ".html";
// Ends the name a report is suggested under; the list's own name comes first.
constexpr char kReportSuffix[] = "（查新报告）";
// Stands for the list's name where it came from no file.
constexpr char kUnnamedList[] = "清单";

bool has_extension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // Only the part after the last '/' is searched, from its second character, so "out/.report"
    // and "v1.2/list" both count as bare and get the default extension.
    return name.find('.', 1) != std::string::npos;
}

// ".xlsx" for "Register.XLSX"; "" for a name without one.
std::string extension_of(const std::string& path) {
    const std::string extension = lowered_extension(path);
    return extension.empty() ? extension : "." + extension;
}

}  // namespace

ExportOutcome write_back_register(SaveDialog& dialog, BatchList& list,
                                  const std::optional<RegisterSource>& kept) {
    ExportOutcome outcome;
    if (!kept) return outcome;
    const RegisterSource& table = *kept;
    // An older workbook comes back as an .xlsx copy.
    const std::string extension = "." + write_back_extension(table.path);
    const std::string own = extension_of(table.path);
    // The stem drops the table's own extension by its length, so "D:/in/Reg.XLSX" leaves
    // "D:/in/Reg" and the suggestion sits beside the table.
    const std::string stem = table.path.substr(0, table.path.size() - own.size());
    dialog.suggested_path = stem + "（查询结果）" + extension;
    if (!dialog.ask()) return outcome;
    outcome.asked = true;
    outcome.path = dialog.file_name.string();
    if (!has_extension(outcome.path)) outcome.path += extension;
    // Compared lowercased, so "Out.XLSX" passes for .xlsx; the words 与原表一样 appear only when the
    // required extension is the table's own rather than a converted one.
    if (extension_of(outcome.path) != extension) {
        outcome.error = "不能写回 " + outcome.path + "：文件名须" +
                        (extension == own ? "与原表一样" : "") + "以 " + extension + " 结尾";
        return outcome;
    }
    // Rows are taken only once the user has confirmed, so the count is what the list held at that
    // moment.
    const std::vector<Row> rows = list.snapshot();
    outcome.rows = static_cast<int>(rows.size());
    RegisterWritten written = write_register(table, rows, outcome.path);
    outcome.error = std::move(written.error);
    outcome.note = std::move(written.note);
    return outcome;
}

ExportOutcome export_list(SaveDialog& dialog, BatchList& list,
                          const std::filesystem::path& list_file) {
    ExportOutcome outcome;
    // Only an empty suggestion is replaced: later calls start from the path stored below, which is
    // set before any refusal, so a refused name is offered again.
    if (dialog.suggested_path.empty()) dialog.suggested_path = run_directory() / "查询结果.xlsx";
    if (!dialog.ask()) return outcome;
    outcome.asked = true;
    outcome.path = dialog.file_name.string();
    if (!has_extension(outcome.path)) outcome.path += kDefaultExtension;
    // The next question starts where this one ended.
    dialog.suggested_path = outcome.path;
    // Checked before the format, so the list's own file is refused even under an extension the
    // export accepts; for a table the message points to 写回原表.
    if (same_file(outcome.path, list_file)) {
        outcome.error =
            "不能导出到 " + outcome.path + "：它就是列表读自的清单，导出会覆盖它" +
            (is_table_file(outcome.path) ? "；要把结果加进清单请用 写回原表" : "；请换一个文件名");
        return outcome;
    }
    const std::optional<ExportFormat> format = format_of_path(outcome.path);
    if (!format) {
        outcome.error =
            "不能导出到 " + outcome.path + "：文件名须以 .xlsx、.csv 或 .json（或 .tsv、.txt）结尾";
        return outcome;
    }
    const std::vector<Row> rows = list.snapshot();
    outcome.rows = static_cast<int>(rows.size());
    outcome.error = export_rows(rows, *format, outcome.path);
    return outcome;
}

ExportOutcome export_report(SaveDialog& dialog, BatchList& list,
                            const std::filesystem::path& list_file, std::int64_t checked_at,
                            const std::string& host) {
    ExportOutcome outcome;
    const std::filesystem::path folder =
        list_file.empty() ? run_directory() : list_file.parent_path();
    const std::string stem = list_file.empty() ? kUnnamedList : list_file.stem().string();
    // Rebuilt on every call, unlike the export's: "C:/in/books.txt" suggests
    // "C:/in/books（查新报告）.html", and with no list file 清单（查新报告）.html goes in the run directory.
    dialog.suggested_path = folder / (stem + kReportSuffix + kDefaultReportExtension);
    if (!dialog.ask()) return outcome;
    outcome.asked = true;
    outcome.path = dialog.file_name.string();
    if (!has_extension(outcome.path)) outcome.path += kDefaultReportExtension;
    if (same_file(outcome.path, list_file)) {
        outcome.error = "不能把查新报告写到 " + outcome.path + "：它就是列表读自的清单";
        return outcome;
    }
    if (!report_format_of_path(outcome.path)) {
        outcome.error = "不能写查新报告 " + outcome.path + "：文件名须以 .html 或 .md 结尾";
        return outcome;
    }
    const std::vector<Row> rows = list.snapshot();
    outcome.rows = static_cast<int>(rows.size());
    // The report names the list by its full file name with extension, "books.txt", not by the stem
    // used in the suggestion.
    const ReportFacts facts{list_file.empty() ? kUnnamedList : list_file.filename().string(),
                            checked_at, host};
    outcome.error = write_report_file(rows, facts, outcome.path);
    return outcome;
}

}  // namespace stdcheck
