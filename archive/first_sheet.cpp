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

// The relationship id and name of each sheet the workbook lists.
class WorkbookHandler final : public XmlHandler {
  public:
    void start(std::string_view name, const char** attributes) override {
        if (name != "sheet") return;
        const char* id = attribute(attributes, "id", true);
        const char* title = attribute(attributes, "name");
        sheets.push_back({id != nullptr ? id : "", title != nullptr ? title : ""});
    }
    void end(std::string_view) override {}

    std::vector<std::pair<std::string, std::string>> sheets;  // id, name
};

}  // namespace

WorkbookSheets list_sheets(XmlArchive& archive) {
    WorkbookSheets book;
    book.workbook = kDefaultWorkbook;
    const std::string package_rels(kPackageRelationships);
    if (archive.has(package_rels)) {
        RelationshipsHandler rels("");
        if (!archive.parse(package_rels, rels)) {
            book.finding = SheetFinding::kArchiveFault;
            return book;
        }
        if (const Relationship* r = find_type(rels.found, kOfficeDocumentType))
            book.workbook = r->target;
    }
    WorkbookHandler listed;
    if (!archive.parse(book.workbook, listed)) {
        book.finding = SheetFinding::kArchiveFault;
        return book;
    }
    if (listed.sheets.empty()) {
        book.finding = SheetFinding::kNoSheet;
        return book;
    }
    RelationshipsHandler rels(folder_of(book.workbook));
    if (!archive.parse(relationships_of(book.workbook), rels)) {
        book.finding = SheetFinding::kArchiveFault;
        return book;
    }
    for (const auto& [id, name] : listed.sheets) {
        SheetEntry sheet{name, {}};
        // The first relationship with the sheet's id, should a damaged
        // workbook name it twice.
        for (const Relationship& r : rels.found) {
            if (!id.empty() && r.id == id) {
                sheet.part = r.target;
                break;
            }
        }
        book.sheets.push_back(std::move(sheet));
    }
    if (const Relationship* strings = find_type(rels.found, kSharedStringsType))
        book.shared_strings = strings->target;
    if (const Relationship* styles = find_type(rels.found, kStylesType))
        book.styles = styles->target;
    return book;
}

FirstSheet find_first_sheet(XmlArchive& archive) {
    WorkbookSheets book = list_sheets(archive);
    FirstSheet sheet;
    sheet.finding = book.finding;
    sheet.workbook = std::move(book.workbook);
    if (book.finding != SheetFinding::kFound) return sheet;
    sheet.name = book.sheets.front().name;
    sheet.part = book.sheets.front().part;
    sheet.shared_strings = std::move(book.shared_strings);
    sheet.styles = std::move(book.styles);
    if (sheet.part.empty()) sheet.finding = SheetFinding::kNoSheetPart;
    return sheet;
}

}  // namespace stdcheck
