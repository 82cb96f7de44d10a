/*
 * Finds the part name of a workbook's first sheet by following relationships. It first reads the
 * package relationships for the officeDocument target, and keeps xl/workbook.xml when that part is
 * absent or names no such target. It then takes the prefixed id of the first sheet element in the
 * workbook and looks that id up in the workbook's own relationships part. Each part goes through
 * visit_part, which hands every start element's local name and attributes to a visitor lambda. The
 * lambda stores its finding in captured locals and returns false to stop parsing early. A failed
 * read or parse ends the search with the error set.
 */
#include "annotate/first_sheet.h"

#include <expat.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "archive/part_names.h"

namespace annotate {
namespace {

constexpr std::string_view kPackageRelationships = "_rels/.rels";
constexpr std::string_view kDefaultWorkbook = "xl/workbook.xml";
constexpr std::string_view kOfficeDocumentType = "/officeDocument";

// Sees each element's local name and attributes; returns false to stop.
using ElementVisitor = std::function<bool(std::string_view name, const char** attributes)>;

// Keeps the text after the last colon, so "r:id" gives "id" and "Type" stays "Type".
std::string_view local(std::string_view qualified) {
    const std::size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The value of the attribute with that local name, written with a namespace
// prefix (as r:id is) or without; nullptr when absent.
const char* attribute(const char** attributes, std::string_view name, bool prefixed = false) {
    // Expat gives attributes as a null-terminated array of alternating names and values, hence the
    // step of two.
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
        const bool has_prefix = std::strchr(a[0], ':') != nullptr;
        // Prefix presence must equal `prefixed`: with prefixed true, "r:id" matches "id"; with
        // false, "x:Type" does not match "Type".
        if (has_prefix == prefixed && local(a[0]) == name) return a[1];
    }
    return nullptr;
}

// Per-parse state reached by the callbacks through expat's user data; the parser handle lets a
// callback stop the parse.
struct Visit {
    XML_Parser parser;
    const ElementVisitor* visitor;
    bool doctype = false;
};

void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* visit = static_cast<Visit*>(data);
    // A non-resumable stop makes XML_Parse fail with XML_ERROR_ABORTED, which visit_part does not
    // count as damage.
    if (!(*visit->visitor)(local(name), attributes)) XML_StopParser(visit->parser, XML_FALSE);
}

// Any DOCTYPE declaration aborts the parse and marks the part damaged.
void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* visit = static_cast<Visit*>(data);
    visit->doctype = true;
    XML_StopParser(visit->parser, XML_FALSE);
}

struct ParserDeleter {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

// Reads part `name` and shows its elements to `visitor`; false with `error`
// set when it cannot be read.
bool visit_part(WorkbookArchive& archive, const std::string& name, const ElementVisitor& visitor,
                std::string& error) {
    std::string xml;
    if (!archive.read(name, xml)) {
        error = archive.error();
        return false;
    }
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        error = "out of memory";
        return false;
    }
    Visit visit{parser.get(), &visitor};
    XML_SetUserData(parser.get(), &visit);
    XML_SetStartElementHandler(parser.get(), on_start);
    XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
    // The whole part is parsed in one final call; the length is narrowed to int.
    const XML_Status status =
        XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE);
    // The doctype flag is checked separately because its abort shows the same error code as a
    // visitor's stop.
    if (visit.doctype ||
        (status == XML_STATUS_ERROR && XML_GetErrorCode(parser.get()) != XML_ERROR_ABORTED)) {
        error = "the workbook's " + name + " is damaged";
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> first_sheet_part(WorkbookArchive& archive, std::string& error) {
    std::string workbook(kDefaultWorkbook);
    const std::string package_rels(kPackageRelationships);
    if (archive.has(package_rels)) {
        // The first Relationship whose Type ends with /officeDocument wins; its target is resolved
        // from the package root.
        const ElementVisitor find_workbook = [&](std::string_view name, const char** a) {
            const char* type = attribute(a, "Type");
            const char* target = attribute(a, "Target");
            if (name != "Relationship" || type == nullptr || target == nullptr ||
                !std::string_view(type).ends_with(kOfficeDocumentType))
                return true;
            workbook = stdcheck::resolve_part("", target);
            return false;
        };
        if (!visit_part(archive, package_rels, find_workbook, error)) return std::nullopt;
    }
    std::optional<std::string> sheet_id;
    const ElementVisitor find_sheet = [&](std::string_view name, const char** a) {
        if (name != "sheet") return true;
        // Parsing stops at the first sheet element even without a prefixed id, so later sheets are
        // never tried and sheet_id may stay empty.
        if (const char* id = attribute(a, "id", true)) sheet_id = id;
        return false;
    };
    if (!visit_part(archive, workbook, find_sheet, error)) return std::nullopt;
    if (!sheet_id) {
        error = "the workbook has no sheet";
        return std::nullopt;
    }
    std::optional<std::string> sheet;
    const ElementVisitor find_target = [&](std::string_view name, const char** a) {
        const char* id = attribute(a, "Id");
        const char* target = attribute(a, "Target");
        const char* mode = attribute(a, "TargetMode");
        // Relationships marked External are skipped even when their Id matches.
        if (name != "Relationship" || id == nullptr || target == nullptr || *sheet_id != id ||
            (mode != nullptr && std::string_view(mode) == "External"))
            return true;
        sheet = stdcheck::resolve_part(stdcheck::folder_of(workbook), target);
        return false;
    };
    if (!visit_part(archive, stdcheck::relationships_of(workbook), find_target, error))
        return std::nullopt;
    // A matching relationship is not enough: its resolved part must also exist in the archive.
    if (!sheet || !archive.has(*sheet)) {
        error = "the workbook's first sheet is not in its archive";
        return std::nullopt;
    }
    return sheet;
}

}  // namespace annotate
