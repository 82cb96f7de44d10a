// What the annotation needs to know of a worksheet's XML before it changes
// it: where each row element, each cell and the sheet's data lie in the text,
// the range its cells and merged cells really use, and what one row's cells
// say (the header, whose titles may already be there).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace annotate {

// A cell element, whole: from its '<' to past its end tag.
struct CellElement {
    int column = 0;
    int style = -1;  // its s attribute; -1 when none
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A cell of the row whose texts were asked for, as written: the text of its
// <v> or of its inline string's runs, and its t attribute.
struct CellText {
    int column = 0;
    std::string type;
    std::string text;
};

struct RowElement {
    int number = 0;
    std::size_t tag_begin = 0;  // the start tag, from '<'
    std::size_t tag_size = 0;
    bool self_closing = false;
    std::size_t insert_at = 0;       // where cells after its last go: its end tag or extLst
    std::vector<CellElement> cells;  // in the order written
};

// A <col> of the sheet's <cols>: the columns it gives a width or style.
struct ColElement {
    int min = 0, max = 0;
    std::size_t begin = 0;
    std::size_t tag_size = 0;
    std::size_t end = 0;  // past the element; begin + tag_size when written <col/>
};

// An element of the worksheet the write-back may change: its start tag.
struct SheetTag {
    bool found = false;
    std::size_t begin = 0;
    std::size_t size = 0;
    bool self_closing = false;
};

// A child element of the worksheet, for putting a new one in its place.
struct SheetChild {
    std::string name;  // local name
    std::size_t begin = 0;
};

struct SheetScan {
    std::string error;
    std::string prefix;  // the elements' namespace prefix with its colon, or ""
    bool has_data = false;
    std::size_t data_tag_begin = 0;  // <sheetData ...>
    std::size_t data_tag_size = 0;
    bool data_self_closing = false;
    std::size_t data_end = 0;  // where </sheetData> begins
    bool has_dimension = false;
    std::size_t dimension_begin = 0;
    std::size_t dimension_size = 0;
    bool has_cols = false;
    std::size_t cols_tag_begin = 0;  // <cols ...>
    std::size_t cols_tag_size = 0;
    std::size_t cols_close = 0;  // where </cols> begins
    bool cols_self_closing = false;
    std::vector<ColElement> cols;
    std::vector<RowElement> rows;  // in order, numbers rising
    // How the sheet shows and prints: each element's start tag, read again
    // from the text for its attributes.
    SheetTag sheet_properties;         // <sheetPr>
    SheetTag page_fit;                 // <pageSetUpPr> in it
    SheetTag sheet_format;             // <sheetFormatPr>
    SheetTag auto_filter;              // <autoFilter>
    SheetTag page_margins;             // <pageMargins>
    SheetTag page_setup;               // <pageSetup>
    std::vector<SheetChild> children;  // the worksheet's, in order
    std::size_t root_close = 0;        // where </worksheet> begins
    std::vector<CellText> texts;       // the cells of the row asked for
    // The used range; max_column also counts merged ranges. 0: none.
    int min_row = 0, max_row = 0, min_column = 0, max_column = 0;
};

// `text_row`: the 1-based row whose cells' texts are kept; 0 for none.
SheetScan scan_sheet(std::string_view xml, int text_row = 0);

}  // namespace annotate
