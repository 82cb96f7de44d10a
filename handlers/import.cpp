/*
 * Reads a list of numbers from a picked file, a named file or pasted text, and replaces the batch
 * list's rows with the numbers found. Every path ends in replace_list, which refuses too many rows
 * or none and asks the caller's agreement only once the rows are known. For a table or Word
 * document, import_list_file keeps the file's bytes so that its source can be registered for
 * writing results back. An outcome left at its defaults (asked false) means the user cancelled,
 * and the list is untouched.
 */
#include "handlers/import.h"

#include <algorithm>

#include "batch/batch.h"
#include "files/files.h"
#include "lists/list_file.h"
#include "lists/listed_numbers.h"
#include "lists/text_list.h"
#include "text/codepage.h"

namespace stdcheck {

ImportOutcome replace_list(BatchList& list, const ListRead& read, const std::string& name,
                           bool literal, const AgreeToReplace& agree) {
    ImportOutcome outcome;
    // Set before any check, so every return below except the refusal of agreement reports an
    // outcome the window shows.
    outcome.asked = true;
    const ListedNumbers listed = listed_numbers(read, literal);
    if (listed.too_many) {
        outcome.error = describe_too_many(listed, name);
        return outcome;
    }
    outcome.skipped = describe_left_out(read, listed);
    std::vector<Text> numbers;
    std::vector<RowSource> sources;
    for (const ListedNumber& n : listed.rows) {
        numbers.push_back(n.number);
        sources.push_back(
            {n.source, text::Utf8Text(n.place), n.sheet_row, text::Utf8Text(n.sheet)});
    }
    if (!holds_numbers(numbers)) {
        // Nothing to check: the list the user has is worth more than an empty one.
        outcome.no_numbers = true;
        return outcome;
    }
    // Returning a default outcome leaves asked false: the import counts as cancelled and the list
    // is not filled.
    if (agree && !agree()) return {};
    fill_list(list, numbers, sources);
    outcome.rows = static_cast<int>(numbers.size());
    return outcome;
}

ImportOutcome import_list_file(const std::string& path, BatchList& list, bool literal,
                               const AgreeToReplace& agree, const ChooseSheets& choose) {
    // A table or Word document can be handed back, so its bytes are kept.
    const bool table = !write_back_extension(path).empty();
    std::string bytes;
    ListRead read = read_list_file(path, table ? &bytes : nullptr);
    const auto with_numbers = std::count_if(read.sheets.begin(), read.sheets.end(),
                                            [](const SheetSummary& s) { return s.numbers > 0; });
    // The chooser is asked only when at least two sheets hold numbers: sheets with 5, 0 and 2
    // numbers give a count of 2, so it is asked.
    if (read.ok() && choose && with_numbers > 1) {
        const std::optional<std::vector<std::string>> names = choose(read.sheets);
        if (!names || names->empty()) return {};
        std::vector<std::string> taken;
        for (const SheetSummary& s : read.sheets)
            if (s.taken) taken.push_back(s.name);
        // The file is read again only when the chosen names differ from the taken ones; the
        // vectors are compared element by element, so a different order also counts as different.
        if (*names != taken) read = read_list_file(path, table ? &bytes : nullptr, *names);
    }
    if (!read.ok()) {
        ImportOutcome outcome;
        outcome.asked = true;
        outcome.error = describe(read, path);
        return outcome;
    }
    ImportOutcome outcome = replace_list(list, read, path, literal, agree);
    // File and table are filled in only when rows were added, so an error or an empty list leaves
    // both empty.
    if (outcome.rows > 0) {
        outcome.file = path;
        if (table) {
            outcome.table = register_source(path, std::move(bytes), read);
            // Told now, before a batch, rather than when the results are in.
            outcome.cannot_write_back = check_register(*outcome.table);
            // Whenever check_register gives a reason, the table is dropped, so a caller never
            // keeps a source it cannot write back to.
            if (!outcome.cannot_write_back.empty()) outcome.table.reset();
        }
    }
    return outcome;
}

ImportOutcome paste_numbers(std::string_view utf8, BatchList& list, bool literal,
                            const AgreeToReplace& agree) {
    const ListRead read = read_text_list(utf8);
    if (!read.ok()) {
        ImportOutcome outcome;
        outcome.asked = true;
        outcome.error = describe(read, "剪贴板");
        return outcome;
    }
    return replace_list(list, read, "剪贴板", literal, agree);
}

ImportOutcome import_number_list(FileDialog& dialog, BatchList& list, bool literal,
                                 const AgreeToReplace& agree, const ChooseSheets& choose) {
    // The folder of the last list chosen, else the program's own.
    if (dialog.initial_directory.empty()) dialog.initial_directory = run_directory();
    // A cancelled dialog gives a default outcome, which counts as a cancel.
    if (!open_file_dialog(dialog)) return {};
    // The chosen file's folder becomes the starting folder of the next dialog.
    if (dialog.file_name.has_parent_path())
        dialog.initial_directory = dialog.file_name.parent_path();
    return import_list_file(dialog.file_name.string(), list, literal, agree, choose);
}

}  // namespace stdcheck
