// Cells spliced into a worksheet's XML text: the sheet's own bytes stay but
// for the cells replaced, rows that have no element get one, and the rows'
// spans and the sheet's <dimension> follow the change.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "annotate/text_edits.h"

namespace annotate {

struct SheetScan;

// A cell to put at `column`: its element, or "" for no cell there (a cell
// the sheet has there goes).
struct PlacedCell {
    int column = 0;
    std::string xml;
};
// 1-based row -> its cells, columns rising.
using SheetEdits = std::map<int, std::vector<PlacedCell>>;

struct SplicedSheet {
    std::string xml;
    std::string error;  // nonempty: the sheet could not be read
};

// Column -> its width in characters, for columns the sheet's <cols> do not
// cover yet.
using ColumnWidths = std::map<int, double>;

// `xml` with `edits` made: a cell the sheet has at a column is replaced where
// it stands, others go among the row's cells in column order; `widths` given
// to their columns, over what the sheet's <cols> gave them; and `more` made
// too, none of them over a cell. `scan` is scan_sheet(xml) without an error.
// The edits are taken (moved in by a caller that holds many) and let go row
// by row as the new text is made.
SplicedSheet splice_sheet(std::string_view xml, const SheetScan& scan, SheetEdits edits,
                          const ColumnWidths& widths = {}, std::vector<TextEdit> more = {});

// Why the sheet cannot take `columns` new columns right of its last used
// one; "" when it can.
std::string room_for(const SheetScan& scan, std::size_t columns);

// Why splice_sheet would refuse the sheet for `columns` new columns, before
// any cells are known; "" when it would not.
std::string check_sheet(std::string_view xml, std::size_t columns);

}  // namespace annotate
