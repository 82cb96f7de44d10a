/*
 * Builds one workbook list from each sheet's own reading. choose_sheets first rejects any wanted
 * name the workbook lacks, then records a summary per sheet (header row and count of recognizable
 * numbers). It asks chosen which sheets to take, then merges the taken sheets' counts, notes and
 * entries in workbook order. The header row comes from the first taken sheet.
 */
#include "lists/sheet_choice.h"

#include <algorithm>

#include "lists/number_column.h"
#include "numbers/recognize.h"

namespace stdcheck {
namespace {

// An entry counts when recognize finds at least one number in its text, so empty or wordy cells
// add nothing.
std::size_t count_numbers(const ListRead& read) {
    return static_cast<std::size_t>(
        std::count_if(read.entries.begin(), read.entries.end(),
                      [](const ListEntry& e) { return !numbers::recognize(e.text).empty(); }));
}

// Example: sheets "A" and "B" give “A”、“B”, with no separator before the first.
std::string quoted_names(const std::vector<SheetList>& sheets) {
    std::string names;
    for (const SheetList& s : sheets)
        names += (names.empty() ? "“" : "、“") + s.name + "”";
    return names;
}

// Which sheets to take, by index.
std::vector<bool> chosen(const std::vector<SheetList>& sheets,
                         const std::vector<SheetSummary>& summaries,
                         const std::vector<std::string>& wanted) {
    std::vector<bool> take(sheets.size(), false);
    if (!wanted.empty()) {
        for (std::size_t i = 0; i < sheets.size(); ++i)
            take[i] = std::find(wanted.begin(), wanted.end(), sheets[i].name) != wanted.end();
        return take;
    }
    bool any_register = false;
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        // A register sheet has a found header row (above zero) and holds at least one number.
        take[i] = summaries[i].header_row > 0 && summaries[i].numbers > 0;
        any_register = any_register || take[i];
    }
    // Returning on no sheets keeps take[best] below from indexing an empty vector.
    if (any_register || sheets.empty()) return take;
    // No sheet names its number column: the one with the most numbers, the
    // first of equals, so a workbook of one plain list reads as it did.
    std::size_t best = 0;
    // Strict greater-than keeps the earliest of ties: counts 3, 7, 7 take index 1.
    for (std::size_t i = 1; i < summaries.size(); ++i)
        if (summaries[i].numbers > summaries[best].numbers) best = i;
    take[best] = true;
    return take;
}

}  // namespace

ListRead choose_sheets(std::vector<SheetList> sheets, const std::vector<std::string>& wanted) {
    ListRead list;
    for (const std::string& name : wanted) {
        const bool known = std::any_of(sheets.begin(), sheets.end(),
                                       [&](const SheetList& s) { return s.name == name; });
        if (!known) {
            list.error = FileError::kNoSuchSheet;
            list.detail = "没有名为“" + name + "”的工作表，工作簿里有：" + quoted_names(sheets);
            return list;
        }
    }
    for (const SheetList& s : sheets)
        list.sheets.push_back({s.name, s.read.header_row, count_numbers(s.read), false});
    const std::vector<bool> take = chosen(sheets, list.sheets, wanted);

    bool first = true;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (!take[i]) continue;
        list.sheets[i].taken = true;
        ListRead& read = sheets[i].read;
        if (first) list.header_row = read.header_row;
        first = false;
        list.too_long += read.too_long;
        list.mended += read.mended;
        for (std::string& note : read.notes) {
            if (list.notes.size() >= kMaxListNotes) break;
            list.notes.push_back(std::move(note));
        }
        for (ListEntry& entry : read.entries) {
            // When add_entry refuses an entry, the list is returned at once and later sheets are
            // not merged.
            if (!add_entry(list, std::move(entry), kMaxListEntries, "个编号列单元格")) return list;
        }
    }
    return list;
}

}  // namespace stdcheck
