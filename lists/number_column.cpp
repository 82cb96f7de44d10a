#include "lists/number_column.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "numbers/recognize.h"
#include "text/gbk.h"

namespace stdcheck {

int number_title_rank(std::string_view gbk) {
    // A title cell is short; a long cell is a note that happens to say 编号.
    constexpr std::size_t kLongestTitle = 40;
    if (gbk.size() > kLongestTitle) return 0;
    for (const text::Text* word :
         {&GBK("标准号"), &GBK("标准编号"), &GBK("规范编号"), &GBK("规范号"), &GBK("标准代号")}) {
        if (text::find_aligned(gbk, *word, 0) != std::string_view::npos) return 2;
    }
    for (const text::Text* word : {&GBK("编号"), &GBK("代号")}) {
        if (text::find_aligned(gbk, *word, 0) != std::string_view::npos) return 1;
    }
    return 0;
}

std::optional<NumberColumn> header_column(const std::vector<TableCell>& row) {
    const TableCell* best = nullptr;
    int best_rank = 0;
    for (const TableCell& cell : row) {
        // A cell that is a standard number is data, whatever it says.
        if (!numbers::recognize(cell.second).empty()) continue;
        const int rank = number_title_rank(cell.second);
        if (rank > best_rank || (rank == best_rank && rank > 0 && cell.first < best->first)) {
            best = &cell;
            best_rank = rank;
        }
    }
    if (best == nullptr) return std::nullopt;
    return NumberColumn{best->first, true};
}

bool is_blank_cell(std::string_view gbk) {
    if (gbk.empty()) return true;
    // Only a space or the lead byte of a full-width space can begin a blank cell.
    const auto first = static_cast<unsigned char>(gbk.front());
    if (first != ' ' && first != 0xA1) return false;
    return text::trim_text(gbk).empty();
}

bool add_entry(ListRead& read, ListEntry entry, std::size_t cap, std::string_view what) {
    if (read.entries.size() >= cap) {
        fail_too_many(read, cap, what);
        return false;
    }
    read.entries.push_back(std::move(entry));
    return true;
}

std::string number_cell_text(double value) {
    if (value == 0) return "0";  // also for -0
    if (!std::isfinite(value)) return value > 0 ? "INF" : value < 0 ? "-INF" : "NAN";
    char buffer[400];
    const bool integral = std::trunc(value) == value;
    const auto result =
        integral ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                 : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string column_letters(std::size_t column) {
    std::string letters;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::string NumberTaker::place(int row) const {
    if (sheet_.empty()) return line_place(static_cast<std::size_t>(row));
    return sheet_ + "!" + column_letters(column_.index) + std::to_string(row);
}

void NumberTaker::cell(std::size_t column, text::Text gbk, CellState state) {
    // Nothing readable was left: no number to take, none to get wrong.
    if (state == CellState::kMended && is_blank_cell(gbk)) return;
    if (!chosen_) {
        if (state == CellState::kTooLong || !is_blank_cell(gbk))
            row_cells_.push_back({column, std::move(gbk), state});
        return;
    }
    if (column != column_.index) return;
    if (state == CellState::kTooLong || !is_blank_cell(gbk)) {
        pending_ = std::move(gbk);
        pending_state_ = state;
        has_pending_ = true;
    }
}

bool NumberTaker::take(int row, text::Text gbk, CellState state) {
    if (state == CellState::kTooLong) {
        note_too_long(read_, place(row));
        return true;
    }
    ListEntry entry{std::move(gbk), place(row), row, sheet_};
    if (state == CellState::kMended) note_mended(read_, entry.place);
    return add_entry(read_, std::move(entry), kMaxListEntries, "个编号列单元格");
}

bool NumberTaker::chose_from_header() {
    const KeptRow& last = kept_.back();
    std::vector<TableCell> titles;
    for (const KeptCell& c : last.cells)
        if (c.state == CellState::kWhole) titles.emplace_back(c.column, c.text);
    const std::optional<NumberColumn> named = header_column(titles);
    if (!named) return false;
    column_ = *named;
    chosen_ = true;
    read_.header_row = last.row;
    kept_.clear();
    return true;
}

bool NumberTaker::choose_by_numbers() {
    std::vector<std::size_t> counts;
    for (const KeptRow& row : kept_) {
        for (const KeptCell& c : row.cells) {
            if (c.state == CellState::kTooLong || numbers::recognize(c.text).empty()) continue;
            if (counts.size() <= c.column) counts.resize(c.column + 1);
            ++counts[c.column];
        }
    }
    column_ = {};
    for (std::size_t c = 0; c < counts.size(); ++c)
        if (counts[c] > counts[column_.index]) column_.index = c;
    chosen_ = true;
    for (KeptRow& row : kept_) {
        for (KeptCell& c : row.cells)
            if (c.column == column_.index && !take(row.row, std::move(c.text), c.state))
                return false;
    }
    kept_.clear();
    return true;
}

bool NumberTaker::end_row(int row) {
    if (!chosen_) {
        if (row_cells_.empty()) return true;
        kept_.push_back({row, std::move(row_cells_)});
        row_cells_.clear();
        // Each row is looked at for a header once, as it ends.
        if (chose_from_header()) return true;
        if (kept_.size() < static_cast<std::size_t>(kHeaderRows)) return true;
        return choose_by_numbers();
    }
    if (!has_pending_) return true;
    has_pending_ = false;
    return take(row, std::move(pending_), std::exchange(pending_state_, CellState::kWhole));
}

bool NumberTaker::finish() {
    return chosen_ || choose_by_numbers();
}

}  // namespace stdcheck
