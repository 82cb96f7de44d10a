#include "lists/number_column.h"

#include <array>
#include <string>
#include <utility>

#include "numbers/recognize.h"
#include "text/gbk.h"

namespace stdcheck {

NumberColumn choose_number_column(const std::vector<TableCell>& first_row) {
    const std::array<const text::Text*, 4> titles = {&GBK("待查标准编号"), &GBK("标准编号"),
                                                     &GBK("标准号"), &GBK("编号")};
    for (const text::Text* title : titles) {
        const TableCell* best = nullptr;
        for (const TableCell& cell : first_row) {
            if ((best == nullptr || cell.first < best->first) &&
                text::trim_text(cell.second) == *title) {
                best = &cell;
            }
        }
        if (best != nullptr) return {best->first, true};
    }
    return {};
}

bool is_blank_cell(std::string_view gbk) {
    if (gbk.empty()) return true;
    // Only a space or the lead byte of a full-width space can begin a blank cell.
    const auto first = static_cast<unsigned char>(gbk.front());
    if (first != ' ' && first != 0xA1) return false;
    return text::trim_text(gbk).empty();
}

bool add_entry(ListRead& read, ListEntry entry) {
    if (read.entries.size() >= kMaxListNumbers) {
        read.error = FileError::kTooManyNumbers;
        read.entries.clear();
        read.entries.shrink_to_fit();
        return false;
    }
    read.entries.push_back(std::move(entry));
    return true;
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
        // A cell too long to hold is no title, but may be the row's number.
        if (state != CellState::kWhole) first_row_states_.emplace_back(column, state);
        if (state != CellState::kTooLong && !is_blank_cell(gbk))
            first_row_.emplace_back(column, std::move(gbk));
        return;
    }
    if (column != column_.index) return;
    if (state == CellState::kTooLong || !is_blank_cell(gbk)) {
        pending_ = std::move(gbk);
        pending_state_ = state;
        has_pending_ = true;
    }
}

namespace {

// A register's title or subtitle over its table ("外来文件清单", often a merged
// cell): one cell alone in its row, no column title and no standard number.
bool is_title_above(const std::vector<TableCell>& row,
                    const std::vector<std::pair<std::size_t, CellState>>& states) {
    return row.size() == 1 && states.empty() && !choose_number_column(row).header &&
           numbers::recognize(row.front().second).empty();
}

}  // namespace

bool NumberTaker::end_row(int row) {
    if (!chosen_) {
        if (first_row_.empty() && first_row_states_.empty()) return true;
        if (is_title_above(first_row_, first_row_states_) && title_rows_ < kMaxTitleRows) {
            ++title_rows_;
            first_row_.clear();
            return true;
        }
        column_ = choose_number_column(first_row_);
        chosen_ = true;
        if (column_.header) {
            read_.header_row = row;
        } else {
            for (TableCell& c : first_row_) {
                if (c.first == column_.index) {
                    pending_ = std::move(c.second);
                    has_pending_ = true;
                }
            }
            for (const auto& [column, state] : first_row_states_) {
                if (column == column_.index) {
                    pending_state_ = state;
                    has_pending_ = true;
                }
            }
        }
        first_row_.clear();
        first_row_states_.clear();
    }
    if (!has_pending_) return true;
    has_pending_ = false;
    const CellState state = std::exchange(pending_state_, CellState::kWhole);
    if (state == CellState::kTooLong) {
        note_too_long(read_, place(row));
        return true;
    }
    ListEntry entry{std::move(pending_), place(row), row};
    if (state == CellState::kMended) note_mended(read_, entry.place);
    return add_entry(read_, std::move(entry));
}

}  // namespace stdcheck
