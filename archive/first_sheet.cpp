#include "archive/first_sheet.h"

#include <optional>
#include <vector>

#include "archive/part_names.h"

namespace stdcheck {
namespace {

constexpr std::string_view kPackageRelationships = "_rels/.rels";
constexpr std::string_view kDefaultWorkbook = "xl/workbook.xml";
constexpr std::string_view kOfficeDocumentType = "/officeDocument";
constexpr std::string_view kSharedStringsType = "/sharedStrings";
constexpr std::string_view kStylesType = "/styles";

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

// The relationship id and name of the first sheet the workbook lists.
class WorkbookHandler final : public XmlHandler {
  public:
    void start(std::string_view name, const char** attributes) override {
        if (name != "sheet") return;
        if (const char* id = attribute(attributes, "id", true)) first_sheet = id;
        if (const char* title = attribute(attributes, "name")) sheet_name = title;
        halt();
    }
    void end(std::string_view) override {}

    std::optional<std::string> first_sheet;
    std::string sheet_name;
};

}  // namespace

FirstSheet find_first_sheet(XmlArchive& archive) {
    FirstSheet sheet;
    sheet.workbook = kDefaultWorkbook;
    const std::string package_rels(kPackageRelationships);
    if (archive.has(package_rels)) {
        RelationshipsHandler rels("");
        if (!archive.parse(package_rels, rels)) {
            sheet.finding = SheetFinding::kArchiveFault;
            return sheet;
        }
        if (const Relationship* r = find_type(rels.found, kOfficeDocumentType))
            sheet.workbook = r->target;
    }
    WorkbookHandler book;
    if (!archive.parse(sheet.workbook, book)) {
        sheet.finding = SheetFinding::kArchiveFault;
        return sheet;
    }
    if (!book.first_sheet) {
        sheet.finding = SheetFinding::kNoSheet;
        return sheet;
    }
    sheet.name = book.sheet_name;

    RelationshipsHandler rels(folder_of(sheet.workbook));
    if (!archive.parse(relationships_of(sheet.workbook), rels)) {
        sheet.finding = SheetFinding::kArchiveFault;
        return sheet;
    }
    // The first relationship with the sheet's id, should a damaged workbook
    // name it twice.
    for (const Relationship& r : rels.found) {
        if (r.id == *book.first_sheet) {
            sheet.part = r.target;
            break;
        }
    }
    if (const Relationship* strings = find_type(rels.found, kSharedStringsType))
        sheet.shared_strings = strings->target;
    if (const Relationship* styles = find_type(rels.found, kStylesType))
        sheet.styles = styles->target;
    if (sheet.part.empty()) sheet.finding = SheetFinding::kNoSheetPart;
    return sheet;
}

}  // namespace stdcheck
