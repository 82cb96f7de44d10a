// 按钮2, drops and pastes: filling the batch list from a list the user gives.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/register_file.h"
#include "handlers/controls.h"
#include "lists/list_read.h"

namespace stdcheck {

// What came of an import, for the window to say in one line.
struct ImportOutcome {
    bool asked = false;       // false: the user cancelled
    int rows = 0;             // rows the list now has from the import
    bool no_numbers = false;  // the file held no numbers: the list was left as it was
    std::string error;        // one line, UTF-8, when the file could not be read
    // One line, UTF-8, on what was left out: lines or cells without a standard
    // number (and where), pieces too long or with unreadable bytes; "" for none.
    std::string skipped;
    // One line, UTF-8, when the list came from a table its results cannot be
    // written back to (写回原表 is then not offered), saying why; "" otherwise.
    std::string cannot_write_back;
    // The file the list now comes from, as the file system names it; empty for
    // a paste, or when the list was left as it was.
    std::filesystem::path file;
    // The table the list now comes from, kept by the caller for 写回原表 once
    // rows > 0; none for a text list, a document, a paste, or a table whose
    // results cannot be written back.
    std::optional<RegisterSource> table;
};

// Asked once the new rows are known and only then: false keeps the list as
// it was and the import says nothing. Empty: replace without asking.
using AgreeToReplace = std::function<bool()>;

// Asked when a workbook has more than one sheet holding numbers, with its
// sheets and which the reading took: the sheets to read, by name. nullopt
// or none cancels the import. Empty: the sheets the reading took.
using ChooseSheets =
    std::function<std::optional<std::vector<std::string>>(const std::vector<SheetSummary>&)>;

// 按钮2: replaces the list with the numbers of a list file the user picks
// (text in UTF-8, UTF-16 or GBK, CSV, TSV or XLSX). A file that cannot be read
// or holds no numbers leaves the list as it was.
//
// Every standard number recognized in a line or cell makes a row; `literal`
// makes a row of every line as it stands, blank ones included.
ImportOutcome import_number_list(FileDialog& dialog, BatchList& list, bool literal = false,
                                 const AgreeToReplace& agree = {}, const ChooseSheets& choose = {});
// The same for a file named outright (dropped on the window).
ImportOutcome import_list_file(const std::string& path, BatchList& list, bool literal = false,
                               const AgreeToReplace& agree = {}, const ChooseSheets& choose = {});
// Ctrl+V or 粘贴 in the list: one row per pasted line (a column copied from a
// spreadsheet arrives as lines). No numbers leave the list as it was.
ImportOutcome paste_numbers(std::string_view utf8, BatchList& list, bool literal = false,
                            const AgreeToReplace& agree = {});
// Replaces the list with one row per number read, labelled 1, 2, ...; no
// numbers, or only blank ones, or too many, leave it as it was. `name` is the
// list's file as messages name it.
ImportOutcome replace_list(BatchList& list, const ListRead& read, const std::string& name,
                           bool literal, const AgreeToReplace& agree = {});

}  // namespace stdcheck
