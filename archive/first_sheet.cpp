/*
 * Finds a workbook's sheets by following its relationships. The package's relationships name the
 * workbook part, with xl/workbook.xml when none does. A handler collects each <sheet>'s
 * relationship id and name. The workbook's own relationships then map those ids to parts and name
 * the shared strings and styles parts. find_first_sheet takes the first entry of that list and
 * turns an empty part into kNoSheetPart.
 */
#include "archive/first_sheet.h"

#include <optional>
#include <vector>

#include "archive/part_names.h"
#include "archive/relationships.h"

namespace stdcheck {
namespace {

constexpr std::string_view kDefaultWorkbook = "xl/workbook.xml";
constexpr std::string_view kOfficeDocumentType = "/officeDocument";
constexpr std::string_view kSharedStringsType = "/sharedStrings";
constexpr std::string_view kStylesType = "/styles";

// The relationship id and name of each sheet the workbook lists.
class WorkbookHandler final : public XmlHandler {
  public:
    void start(std::string_view name, const char** attributes) override {
        if (name != "sheet") return;
        const char* id = attribute(attributes, "id", true);
        const char* title = attribute(attributes, "name");
        // A missing id or name becomes "", so every <sheet> keeps its place in the workbook's
        // order.
        sheets.push_back({id != nullptr ? id : "", title != nullptr ? title : ""});
    }
    void end(std::string_view) override {}

    std::vector<std::pair<std::string, std::string>> sheets;  // id, name
};

}  // namespace

WorkbookSheets list_sheets(XmlArchive& archive) {
    WorkbookSheets book;
    book.workbook = kDefaultWorkbook;
    std::vector<Relationship> package;
    if (!read_relationships(archive, "", package)) {
        book.finding = SheetFinding::kArchiveFault;
        return book;
    }
    // Without a relationship of this type the default part set above is parsed.
    if (const Relationship* r = find_type(package, kOfficeDocumentType)) book.workbook = r->target;
    WorkbookHandler listed;
    if (!archive.parse(book.workbook, listed)) {
        book.finding = SheetFinding::kArchiveFault;
        return book;
    }
    // A readable workbook that lists no <sheet> ends here, before its relationships are demanded.
    if (listed.sheets.empty()) {
        book.finding = SheetFinding::kNoSheet;
        return book;
    }
    std::vector<Relationship> rels;
    // The workbook's relationships must be there: they name its sheets' parts.
    if (!read_relationships(archive, book.workbook, rels, true)) {
        book.finding = SheetFinding::kArchiveFault;
        return book;
    }
    for (const auto& [id, name] : listed.sheets) {
        SheetEntry sheet{name, {}};
        // The first relationship with the sheet's id, should a damaged
        // workbook name it twice.
        for (const Relationship& r : rels) {
            // An empty id matches nothing, so such a sheet keeps an empty part rather than taking
            // some relationship with an empty id.
            if (!id.empty() && r.id == id) {
                sheet.part = r.target;
                break;
            }
        }
        book.sheets.push_back(std::move(sheet));
    }
    // Either part stays "" when the workbook's relationships name none of that type.
    if (const Relationship* strings = find_type(rels, kSharedStringsType))
        book.shared_strings = strings->target;
    if (const Relationship* styles = find_type(rels, kStylesType)) book.styles = styles->target;
    return book;
}

FirstSheet find_first_sheet(XmlArchive& archive) {
    WorkbookSheets book = list_sheets(archive);
    FirstSheet sheet;
    sheet.finding = book.finding;
    sheet.workbook = std::move(book.workbook);
    // On any fault only the finding and the workbook path are passed on. front() is reached only
    // with kFound, which list_sheets returns only when it holds at least one sheet.
    if (book.finding != SheetFinding::kFound) return sheet;
    sheet.name = book.sheets.front().name;
    sheet.part = book.sheets.front().part;
    sheet.shared_strings = std::move(book.shared_strings);
    sheet.styles = std::move(book.styles);
    // Only an empty part is judged here; whether the archive holds the part is left to the caller.
    if (sheet.part.empty()) sheet.finding = SheetFinding::kNoSheetPart;
    return sheet;
}

}  // namespace stdcheck
