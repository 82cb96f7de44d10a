// The rules every table reader shares: which column holds the numbers, which
// cells count as empty, and the cap on a list's length.
#pragma once

#include <cstddef>
#include <optional>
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

// Rows looked at for the header that names the number column; a title row
// or a few above it are common, a header further down is not.
constexpr int kHeaderRows = 20;

// How well a header cell names a standard number: 2 for a title of the number
// itself (标准编号, 规范编号, 标准号, 标准代号, 规范号, 待查标准编号...), 1 for a
// plainer one (编号, 代号), 0 for none.
int number_title_rank(std::string_view gbk);

// The column a row names as the number column: its best-ranked title, the
// leftmost of equals; nullopt when the row names none.
std::optional<NumberColumn> header_column(const std::vector<TableCell>& row);

// Empty, or only spaces and full-width spaces: a cell that holds no number.
bool is_blank_cell(std::string_view gbk);

// Appends `entry`; false, with the error set, when the list already holds
// `cap` entries (`what` names them in the message).
bool add_entry(ListRead& read, ListEntry entry, std::size_t cap, std::string_view what);

// A number cell as people read it: an integer without a fraction (50001, not
// 50001.0), any other in its shortest form that reads back the same.
std::string number_cell_text(double value);

// "A" for column 0, "AA" for column 26.
std::string column_letters(std::size_t column);

// How a cell came through: whole, with unreadable bytes dropped, or too long
// to hold (its text then empty).
enum class CellState { kWhole, kMended, kTooLong };

// Looks for the header among the first rows and then takes each row's number,
// so a reader only reports the cells it finds and where each row ends.
// Until the column is chosen every cell of a row is kept: when a row names
// the number column, the rows above it are titles and are skipped; when none
// of the first kHeaderRows rows does, the column is the one where most cells
// hold a standard number, and the rows kept are taken from it.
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
    // The end of the table: rows still kept are taken; false once the list is full.
    bool finish();

  private:
    struct KeptCell {
        std::size_t column;
        text::Text text;
        CellState state;
    };
    struct KeptRow {
        int row;
        std::vector<KeptCell> cells;
    };

    std::string place(int row) const;
    // Whether the row just kept names the number column; if so it is chosen,
    // and the rows kept above it are dropped as titles.
    bool chose_from_header();
    // No row named it: the column where most kept cells hold a standard
    // number, else the first; the kept rows' numbers are taken from it.
    bool choose_by_numbers();
    bool take(int row, text::Text gbk, CellState state);

    ListRead& read_;
    std::string sheet_;
    bool chosen_ = false;
    NumberColumn column_;
    std::vector<KeptRow> kept_;
    std::vector<KeptCell> row_cells_;
    text::Text pending_;
    CellState pending_state_ = CellState::kWhole;
    bool has_pending_ = false;
};

}  // namespace stdcheck
