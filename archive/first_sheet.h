// Where a workbook keeps its first sheet, found as the package's relationships
// point: the package to the workbook, the workbook's first <sheet> to its part,
// and the workbook's shared strings beside it. The list reader and the
// write-back both find it here, so both work on the same sheet.
#pragma once

#include <string>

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

FirstSheet find_first_sheet(XmlArchive& archive);

}  // namespace stdcheck
