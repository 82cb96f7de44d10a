// How a register's sheet shows and prints once result columns are added
// right of its own: its filter reaching over them, and its print set up to
// take them in, legible on the page, kept as the register had it otherwise.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "annotate/sheet_splice.h"
#include "annotate/text_edits.h"
#include "archive/xml_archive.h"

namespace annotate {

struct SheetScan;

// The names the workbook keeps a sheet's filter range and print area under.
inline constexpr char kFilterName[] = "_xlnm._FilterDatabase";
inline constexpr char kPrintAreaName[] = "_xlnm.Print_Area";

// The workbook's defined names that belong to a sheet (localSheetId), as
// written in its workbook part, changed in place.
class DefinedNames {
  public:
    // Reads the names from the workbook part `part` of `archive`; error()
    // tells whether they could be.
    DefinedNames(stdcheck::XmlArchive& archive, const std::string& part);

    const std::string& error() const { return error_; }
    // The formula of the name `name` of the sheet at `sheet` (0-based, in
    // the workbook's order), as written; "" when it has none.
    std::string_view formula(std::string_view name, int sheet) const;
    // Gives that name the formula `formula`, written as it is.
    void set(std::string_view name, int sheet, std::string formula);

    bool changed() const { return !edits_.empty(); }
    // The workbook part with the names changed.
    std::string xml() const;

  private:
    struct Name {
        std::string name;
        int sheet = -1;
        std::size_t begin = 0;  // its text
        std::size_t end = 0;
    };
    std::string xml_;
    std::string error_;
    std::vector<Name> names_;
    std::vector<TextEdit> edits_;
};

// Whether the sheet's filter is headed by its row `titles_row`, so that
// frame_sheet has it reach over the result columns.
bool filters_titles(std::string_view xml, const SheetScan& scan, int titles_row);

// What frame_sheet needs besides the sheet.
struct SheetFraming {
    int titles_row = 0;            // 1-based; 0: none
    int last_own = 0;              // the register's last used column, before ours
    int last_column = 0;           // the last column once ours are added
    ColumnWidths widths;           // ours, as they will be written
    std::string_view print_area;   // the sheet's print area as written; "" when none
    std::string_view filter_name;  // its filter range's name as written; "" when none
};

// What changes with the result columns added.
struct SheetFrame {
    std::vector<TextEdit> edits;  // into the sheet's XML
    std::string print_area;       // the print area to write; "" to leave it
    std::string filter_name;      // the filter range's name to write; "" to leave it
};

// The filter whose header is the titles row reaches the last result column;
// a print area that reaches the register's last column, the last result
// column; and when the result columns would print the sheet smaller than
// its register printed (or than legible), landscape instead of portrait
// where that helps, and a fit to one page wide made more pages wide, only if
// the register was fitted so.
SheetFrame frame_sheet(std::string_view xml, const SheetScan& scan, const SheetFraming& framing);

// `formula` ("'清单'!$A$2:$D$9") with each of its ranges that ends at a
// column from `from` on but before `to` ending at `to`; "" when none does.
std::string widened_formula(std::string_view formula, int from, int to);

}  // namespace annotate
