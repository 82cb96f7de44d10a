#include "archive/first_sheet.h"

#include <vector>

#include "archive/part_names.h"

namespace stdcheck {
namespace {

constexpr std::string_view kPackageRelationships = "_rels/.rels";
constexpr std::string_view kDefaultWorkbook = "xl/workbook.xml";
constexpr std::string_view kOfficeDocumentType = "/officeDocument";
constexpr std::string_view kSharedStringsType = "/sharedStrings";

struct Relationship {
    std::string id;
    std::string type;
    std::string target;  // resolved to a path inside the archive
};

class RelationshipsHandler final : public XmlHandler {
  public:
    explicit RelationshipsHandler(std::string base_folder) : base_(std::move(base_folder)) {}
    void start(std::string_view name, const char** attributes) override {
        if (name != "Relationship") return;
        const char* id = attribute(attributes, "Id");
        const char* type = attribute(attributes, "Type");
        const char* target = attribute(attributes, "Target");
        const char* mode = attribute(attributes, "TargetMode");
        if (id == nullptr || target == nullptr) return;
        if (mode != nullptr && std::string_view(mode) == "External") return;
        found.push_back({id, type ? type : "", resolve_part(base_, target)});
    }
    void end(std::string_view) override {}

    std::vector<Relationship> found;

  private:
    std::string base_;
};

const Relationship* find_type(const std::vector<Relationship>& all, std::string_view type_end) {
    for (const Relationship& r : all) {
        if (std::string_view(r.type).ends_with(type_end)) return &r;
    }
    return nullptr;
}

// Each sheet's relationship id and name, in the workbook's order.
class WorkbookHandler final : public XmlHandler {
  public:
    void start(std::string_view name, const char** attributes) override {
        if (name != "sheet") return;
        const char* id = attribute(attributes, "id", true);
        const char* title = attribute(attributes, "name");
        sheets.push_back({id ? id : "", title ? title : ""});
    }
    void end(std::string_view name) override {
        if (name == "sheets") halt();
    }

    struct Listed {
        std::string id;
        std::string name;
    };
    std::vector<Listed> sheets;
};

}  // namespace

WorkbookSheets find_sheets(XmlArchive& archive) {
    WorkbookSheets found;
    found.workbook = kDefaultWorkbook;
    const std::string package_rels(kPackageRelationships);
    if (archive.has(package_rels)) {
        RelationshipsHandler rels("");
        if (!archive.parse(package_rels, rels)) {
            found.finding = SheetFinding::kArchiveFault;
            return found;
        }
        if (const Relationship* r = find_type(rels.found, kOfficeDocumentType))
            found.workbook = r->target;
    }
    WorkbookHandler book;
    if (!archive.parse(found.workbook, book)) {
        found.finding = SheetFinding::kArchiveFault;
        return found;
    }
    if (book.sheets.empty()) {
        found.finding = SheetFinding::kNoSheet;
        return found;
    }
    RelationshipsHandler rels(folder_of(found.workbook));
    if (!archive.parse(relationships_of(found.workbook), rels)) {
        found.finding = SheetFinding::kArchiveFault;
        return found;
    }
    for (const WorkbookHandler::Listed& listed : book.sheets) {
        WorkbookSheet sheet{listed.name, {}};
        // The first relationship with the sheet's id, should a damaged
        // workbook name it twice.
        for (const Relationship& r : rels.found) {
            if (!listed.id.empty() && r.id == listed.id) {
                sheet.part = r.target;
                break;
            }
        }
        found.sheets.push_back(std::move(sheet));
    }
    if (const Relationship* strings = find_type(rels.found, kSharedStringsType))
        found.shared_strings = strings->target;
    return found;
}

FirstSheet find_first_sheet(XmlArchive& archive) {
    WorkbookSheets all = find_sheets(archive);
    FirstSheet sheet;
    sheet.finding = all.finding;
    sheet.workbook = std::move(all.workbook);
    if (all.finding != SheetFinding::kFound) return sheet;
    sheet.name = all.sheets.front().name;
    sheet.part = all.sheets.front().part;
    sheet.shared_strings = std::move(all.shared_strings);
    if (sheet.part.empty()) sheet.finding = SheetFinding::kNoSheetPart;
    return sheet;
}

}  // namespace stdcheck
