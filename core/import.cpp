/*
 * Fills the list from a file the user picks. The list is cleared only after the dialog succeeds.
 * The file's text, converted to GBK, is then split at CR LF, and each line becomes a row labelled
 * with its position, counting from 1.
 */
#include "core/files.h"
#include "core/handlers.h"
#include "text/codepage.h"

namespace core {

void import_number_list(FileDialog& dialog, BatchList& list) {
    dialog.initial_directory = run_directory();
    if (!open_file_dialog(dialog)) return;
    list_clear(list);
    const Bytes bytes = read_file(dialog.file_name);
    const Text lines_text = text::utf8_to_gbk(text::bytes_to_text(bytes));
    const text::TextArray lines = text::split_text(lines_text, "\r\n");
    // The array is read from index 1 to its count, so line i goes to the row labelled i; "A\r\nB"
    // gives rows 1 and 2.
    for (int i = 1; i <= text::array_count(lines); ++i) {
        const int row = list_add_row(list, text::int_to_text(i));
        list_set_cell(list, row, kColumnNumber, lines.at(i));
    }
}

}  // namespace core
