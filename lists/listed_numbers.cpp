#include "lists/listed_numbers.h"

#include <string>
#include <unordered_set>

#include "lists/number_column.h"
#include "numbers/recognize.h"

namespace stdcheck {

namespace {
// Places named in the skipped line; the count says the rest.
constexpr std::size_t kSkippedPlacesShown = 5;
}  // namespace

ListedNumbers listed_numbers(const ListRead& read, bool literal) {
    ListedNumbers listed;
    std::unordered_set<std::string> seen;  // a document's numbers so far
    for (const ListEntry& entry : read.entries) {
        if (literal) {
            listed.rows.push_back({entry.text, entry.text, entry.place, entry.sheet_row});
            continue;
        }
        const auto found = numbers::recognize(entry.text);
        if (found.empty()) {
            if (!read.document && !is_blank_cell(entry.text)) {
                ++listed.skipped;
                if (listed.skipped_places.size() < kMaxListNotes)
                    listed.skipped_places.push_back(entry.place);
            }
            continue;
        }
        for (const numbers::StandardNumber& n : found) {
            if (read.document && !seen.insert(n.text).second) continue;
            if (listed.rows.size() >= kMaxListNumbers) {
                // One line can hold many numbers: the lines' cap does not bound them.
                listed.rows.clear();
                listed.rows.shrink_to_fit();
                listed.too_many = true;
                return listed;
            }
            listed.rows.push_back({n.text, entry.text, entry.place, entry.sheet_row});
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
