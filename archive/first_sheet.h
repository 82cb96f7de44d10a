// Where a workbook keeps its sheets, found as the package's relationships
// point: the package to the workbook, each of the workbook's <sheet>s to its
// part, and the workbook's shared strings and cell formats beside them. The
// list reader and the write-back both find them here, so both work on the
// same sheets.
#pragma once

#include <string>
#include <vector>

#include "archive/xml_archive.h"

namespace stdcheck {

enum class SheetFinding {
    kFound,
    kArchiveFault,  // a part could not be read: see the archive's fault()
    kNoSheet,       // the workbook lists no sheet
    kNoSheetPart,   // the workbook's relationships name no part for it
};

struct FirstSheet {
    SheetFinding finding = SheetFinding::kFound;
    std::string workbook;        // the workbook part
    std::string part;            // the first sheet's part; may still be absent from the archive
    std::string name;            // the sheet's name as the workbook gives it; may be ""
    std::string shared_strings;  // the shared strings part; "" when none is named
    std::string styles;          // the cell formats part; "" when none is named
};

// A sheet the workbook lists, in its order.
struct SheetEntry {
    std::string name;  // as the workbook gives it; may be ""
    std::string part;  // "" when the workbook's relationships name none
};

struct WorkbookSheets {
    SheetFinding finding = SheetFinding::kFound;  // kNoSheetPart is not used here
    std::string workbook;
    std::string shared_strings;
    std::string styles;
    std::vector<SheetEntry> sheets;
};

WorkbookSheets list_sheets(XmlArchive& archive);

// The first of list_sheets().
FirstSheet find_first_sheet(XmlArchive& archive);

}  // namespace stdcheck
