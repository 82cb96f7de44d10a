// Where a workbook keeps its sheets and the first of them, found as the package's relationships
// point: the package to the workbook, the workbook's first <sheet> to its part,
// and the workbook's shared strings beside it. The list reader and the
// write-back both find it here, so both work on the same sheet.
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
};

FirstSheet find_first_sheet(XmlArchive& archive);

// One sheet the workbook lists, in its order.
struct WorkbookSheet {
    std::string name;  // as the workbook gives it; may be ""
    std::string part;  // "" when its relationships name no part for it
};

struct WorkbookSheets {
    SheetFinding finding = SheetFinding::kFound;  // kNoSheetPart is not used: see each part
    std::string workbook;
    std::vector<WorkbookSheet> sheets;
    std::string shared_strings;
};

// Every sheet the workbook lists, found the way find_first_sheet finds the first.
WorkbookSheets find_sheets(XmlArchive& archive);

}  // namespace stdcheck
