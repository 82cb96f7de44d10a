#include "lists/number_column.h"

#include <array>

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

bool add_number(ListRead& read, text::Text number) {
    if (read.numbers.size() >= kMaxListNumbers) {
        read.error = FileError::kTooManyNumbers;
        read.numbers.clear();
        read.numbers.shrink_to_fit();
        return false;
    }
    read.numbers.push_back(std::move(number));
    return true;
}

void NumberTaker::cell(std::size_t column, text::Text gbk) {
    if (!chosen_) {
        if (!is_blank_cell(gbk)) first_row_.emplace_back(column, std::move(gbk));
        return;
    }
    if (column == column_.index && !is_blank_cell(gbk)) {
        pending_ = std::move(gbk);
        has_pending_ = true;
    }
}

bool NumberTaker::end_row() {
    if (!chosen_) {
        if (first_row_.empty()) return true;
        column_ = choose_number_column(first_row_);
        chosen_ = true;
        if (!column_.header) {
            for (TableCell& c : first_row_) {
                if (c.first == column_.index) {
                    pending_ = std::move(c.second);
                    has_pending_ = true;
                }
            }
        }
        first_row_.clear();
    }
    if (!has_pending_) return true;
    has_pending_ = false;
    return add_number(read_, std::move(pending_));
}

}  // namespace stdcheck
