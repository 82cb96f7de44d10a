// The rules every table reader shares: which column holds the numbers, which
// cells count as empty, and the cap on a list's length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lists/list_read.h"
#include "text/text.h"

namespace stdcheck {

struct NumberColumn {
    std::size_t index = 0;
    bool header = false;  // the row it was chosen from names it, so holds no number
};

// A table cell: its 0-based column and its GBK text.
using TableCell = std::pair<std::size_t, text::Text>;

// Chosen from the table's first row: the column whose trimmed cell
// is a number title (the more specific title wins, then the leftmost), else
// the first column.
NumberColumn choose_number_column(const std::vector<TableCell>& first_row);

// Empty, or only spaces and full-width spaces: a cell that holds no number.
bool is_blank_cell(std::string_view gbk);

// Appends `entry`; false, with the error set, when the list is already full.
bool add_entry(ListRead& read, ListEntry entry);

// "A" for column 0, "AA" for column 26.
std::string column_letters(std::size_t column);

// How a cell came through: whole, with unreadable bytes dropped, or too long
// to hold (its text then empty).
enum class CellState { kWhole, kMended, kTooLong };

// Takes the first non-blank row's cells and then each row's number, so a
// reader only reports the cells it finds and where each row ends. Up to
// kMaxTitleRows rows above the table that hold one cell alone, with no
// standard number in it, are the register's title: the row after them is the
// table's first.
class NumberTaker {
  public:
    // `sheet`: a workbook sheet's name, so places read "Sheet1!C7"; empty for
    // a CSV or TSV table, whose places read "第12行".
    explicit NumberTaker(ListRead& read, std::string sheet = {})
        : read_(read), sheet_(std::move(sheet)) {}

    // Whether the reader should hand in the cell in `column` of this row:
    // before the column is chosen every cell, then only that column's.
    bool wants(std::size_t column) const { return !chosen_ || column == column_.index; }
    // A cell the reader was asked for.
    void cell(std::size_t column, text::Text gbk, CellState state = CellState::kWhole);
    // The end of row `row` (1-based); false once the list is full.
    bool end_row(int row);

  private:
    std::string place(int row) const;

    ListRead& read_;
    std::string sheet_;
    static constexpr int kMaxTitleRows = 3;
    int title_rows_ = 0;
    bool chosen_ = false;
    NumberColumn column_;
    std::vector<TableCell> first_row_;
    std::vector<std::pair<std::size_t, CellState>> first_row_states_;  // cells not whole
    text::Text pending_;
    CellState pending_state_ = CellState::kWhole;
    bool has_pending_ = false;
};

}  // namespace stdcheck
