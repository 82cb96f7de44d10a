// The window's event handlers, written against the control interfaces so that
// the command line runs exactly the same code over an in-memory form.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch_run.h"
#include "core/controls.h"

namespace core {

// 按钮1: looks up the number in `number_box` and writes the report into
// `report_box`. The calling thread serves its events while the lookup runs;
// once `abandon` holds the handler returns at once, writing nothing more.
void run_single_query(EditBox& number_box, EditBox& report_box,
                      const std::function<bool()>& abandon = {});

// What came of an import, for the window to say in one line.
struct ImportOutcome {
    bool asked = false;       // false: the user cancelled
    int rows = 0;             // rows the list now has from the import
    bool no_numbers = false;  // the file held no numbers: the list was left as it was
    std::string error;        // one line, UTF-8, when the file could not be read
};

// 按钮2: replaces the list with the numbers of a list file the user picks
// (text in UTF-8, UTF-16 or GBK, CSV, TSV or XLSX). A file that cannot be read
// or holds no numbers leaves the list as it was.
ImportOutcome import_number_list(FileDialog& dialog, BatchList& list);
// The same for a file named outright (dropped on the window, given on the command line).
ImportOutcome import_list_file(const std::string& path, BatchList& list);
// Ctrl+V or 粘贴 in the list: one row per pasted line (a column copied from a
// spreadsheet arrives as lines). No numbers leave the list as it was.
ImportOutcome paste_numbers(std::string_view utf8, BatchList& list);
// Replaces the list with one row per number, labelled 1, 2, ...; no numbers,
// or only blank ones, leave it as it was.
ImportOutcome replace_list(BatchList& list, const std::vector<Text>& numbers);

// 按钮3: checks every row, `speed` (from 编辑框3, 1 to kMaxSpeed) rows in progress at once.
void start_batch_check(EditBox& speed_box, const std::shared_ptr<BatchList>& list,
                       BatchOptions options = {});
// The batch's task for launch index `index` (row index - 1).
void check_row(BatchRun& run, BatchList& list, int index);
// 重查未知: checks again only the rows that read 未知 now, leaving the others alone.
void recheck_unknown_rows(EditBox& speed_box, const std::shared_ptr<BatchList>& list,
                          BatchOptions options = {});
// The speed typed beside the buttons, as the batch uses it: below 1, or not a
// number, runs at 1; above kMaxSpeed at kMaxSpeed.
int batch_speed(const Text& speed_text);
// 停止: no further row is launched or looked up, and back-off waits end at
// once; lookups under way end as they do. 暂停 / 继续: hold and release launching.
void stop_batches();
void pause_batches();
void resume_batches();

// 按钮4 / 按钮5: removes every row whose status column equals `status`.
void delete_rows_with_status(const std::shared_ptr<BatchList>& list, const Text& status);
// The filter's task: removes row index - 1 if its status column equals `status`.
void delete_row_if_status(BatchList& list, const Text& status, int index);

// 导出: what came of it, for the window to say in one line.
struct ExportOutcome {
    bool asked = false;  // false: the user cancelled
    int rows = 0;
    std::string path;   // UTF-8, as written
    std::string error;  // one line, UTF-8; "" when written
};
// Asks where to write and writes every row with its details: .csv as CSV,
// anything else as an Excel workbook (.xlsx added when the name has no extension).
ExportOutcome export_list(SaveDialog& dialog, BatchList& list);

// Double-click in the list at (x, y) of its client area: the cell under the
// point goes to the clipboard; below the last row, the empty text. The key
// state (1 Ctrl, 2 Shift, 4 Alt) is not used.
void copy_cell_to_clipboard(BatchList& list, const SubItemHitTest& hit_test, int x, int y,
                            int key_state);

}  // namespace core
