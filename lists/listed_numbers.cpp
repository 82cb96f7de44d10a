#include "lists/listed_numbers.h"

#include <string>
#include <unordered_set>

#include "lists/number_column.h"
#include "numbers/recognize.h"
#include "text/codepage.h"

namespace stdcheck {

namespace {
// Places named in the skipped line; the count says the rest.
constexpr std::size_t kSkippedPlacesShown = 5;

void note_unreadable(ListedNumbers& listed, const std::string& place,
                     const numbers::StandardNumber& n) {
    ++listed.unreadable;
    if (listed.unreadable_notes.size() < kMaxListNotes) {
        listed.unreadable_notes.push_back(place + "：" + text::gbk_to_utf8(n.text) + " 后的“" +
                                          text::gbk_to_utf8(n.cut_by) + "”");
    }
}

// A document's passages from `first` on that one number runs across, joined
// as they were broken; `last` is the last passage taken in.
text::Text joined_passages(const std::vector<ListEntry>& entries, std::size_t first,
                           std::size_t& last) {
    last = first;
    if (first + 1 >= entries.size() ||
        numbers::line_join(entries[first].text, entries[first + 1].text) ==
            numbers::LineJoin::kNone)
        return entries[first].text;
    text::Text joined = entries[first].text;
    for (; last + 1 < entries.size(); ++last) {
        const numbers::LineJoin join =
            numbers::line_join(entries[last].text, entries[last + 1].text);
        if (join == numbers::LineJoin::kNone) break;
        if (join == numbers::LineJoin::kSpaced) joined += ' ';
        joined += entries[last + 1].text;
    }
    return joined;
}

}  // namespace

ListedNumbers listed_numbers(const ListRead& read, bool literal) {
    ListedNumbers listed;
    // A document's standards so far, by edition: the forms a number is cited
    // in ("GB 50016-2014（2018年版）", "GB50016—2014") are one standard.
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0; i < read.entries.size(); ++i) {
        const ListEntry& entry = read.entries[i];
        if (literal) {
            listed.rows.push_back(
                {entry.text, entry.text, entry.place, entry.sheet_row, entry.sheet});
            continue;
        }
        std::size_t last = i;
        const text::Text source =
            read.document ? joined_passages(read.entries, i, last) : entry.text;
        i = last;
        const auto found = numbers::recognize(source);
        if (found.empty()) {
            if (!read.document && !is_blank_cell(entry.text)) {
                ++listed.skipped;
                if (listed.skipped_places.size() < kMaxListNotes)
                    listed.skipped_places.push_back(entry.place);
            }
            continue;
        }
        for (const numbers::StandardNumber& n : found) {
            if (!n.cut_by.empty()) {
                note_unreadable(listed, entry.place, n);
                continue;
            }
            if (read.document && !seen.insert(numbers::edition_key(n)).second) continue;
            if (listed.rows.size() >= kMaxListNumbers) {
                // One line can hold many numbers: the lines' cap does not bound them.
                listed.rows.clear();
                listed.rows.shrink_to_fit();
                listed.too_many = true;
                return listed;
            }
            listed.rows.push_back({n.text, source, entry.place, entry.sheet_row, entry.sheet});
        }
    }
    return listed;
}

std::string describe_too_many(const ListedNumbers& listed, const std::string& path) {
    if (!listed.too_many) return {};
    ListRead over;
    over.error = FileError::kTooManyNumbers;
    return describe(over, path);
}

std::string describe_left_out(const ListRead& read, const ListedNumbers& listed) {
    std::string line;
    if (listed.skipped > 0) {
        line = "已跳过 " + std::to_string(listed.skipped) + " 处（无标准编号）：";
        for (std::size_t i = 0; i < listed.skipped_places.size() && i < kSkippedPlacesShown; ++i)
            line += (i ? "、" : "") + listed.skipped_places[i];
        if (listed.skipped > kSkippedPlacesShown) line += " 等";
    }
    if (listed.unreadable > 0) {
        line += (line.empty() ? "" : "；") + std::to_string(listed.unreadable) +
                " 处编号的年号前有无法识别的字符，未查：";
        for (std::size_t i = 0; i < listed.unreadable_notes.size() && i < kSkippedPlacesShown; ++i)
            line += (i ? "、" : "") + listed.unreadable_notes[i];
        if (listed.unreadable > kSkippedPlacesShown) line += " 等";
    }
    if (read.too_long > 0)
        line += (line.empty() ? "" : "；") + std::to_string(read.too_long) + " 处过长未读";
    if (read.mended > 0) {
        line += (line.empty() ? "" : "；") + std::to_string(read.mended) +
                " 处含无法识别的字节，已略去";
        if (!read.notes.empty()) line += "（" + read.notes.front() + "）";
    }
    return line;
}

}  // namespace stdcheck
