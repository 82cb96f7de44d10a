// A workbook handed back: only its first sheet's XML changes, and only by the
// new cells spliced into it; every other entry is copied as it was packed.
#include <string>

#include "annotate/annotate.h"
#include "annotate/cell_xml.h"
#include "annotate/layout.h"
#include "annotate/sheet_splice.h"
#include "archive/first_sheet.h"
#include "archive/xml_archive.h"
#include "files/atomic_file.h"

namespace annotate {
namespace {

using stdcheck::ArchiveFault;
using stdcheck::XmlArchive;

Result failed(std::string why) {
    return {false, std::move(why)};
}

// What stopped the archive, said of a workbook.
std::string workbook_fault(const XmlArchive& archive) {
    const std::string& part = archive.failed_part();
    switch (archive.fault()) {
        case ArchiveFault::kEmpty:
            return "not a workbook: the file is empty";
        case ArchiveFault::kNotAnArchive:
            return "not an .xlsx workbook, or a damaged one";
        case ArchiveFault::kTooManyEntries:
            return "more than " + std::to_string(stdcheck::kMaxArchiveEntries) +
                   " entries in the workbook's archive";
        case ArchiveFault::kMissingPart:
            return "the workbook has no " + part;
        case ArchiveFault::kEncrypted:
            return "the workbook is encrypted";
        case ArchiveFault::kTooLarge:
            return "the workbook unpacks to more than " +
                   std::to_string(stdcheck::kMaxUnpackedArchive >> 20) + " MiB";
        case ArchiveFault::kOutOfMemory:
            return "out of memory";
        case ArchiveFault::kCannotRebuild:
            return archive.detail().empty() ? "cannot rebuild the workbook"
                                            : "cannot rebuild the workbook: " + archive.detail();
        case ArchiveFault::kNone:
        case ArchiveFault::kDamaged:
        case ArchiveFault::kDocumentType:
        case ArchiveFault::kTooDeep:
        case ArchiveFault::kHandler:
            break;
    }
    return "the workbook's " + part + " is damaged";
}

// The first sheet's part name and XML, unpacked; `error` set when there is none.
struct SheetRead {
    std::string part;
    std::string xml;
    std::string error;
};

SheetRead read_first_sheet(std::string_view workbook_bytes, XmlArchive& archive) {
    SheetRead sheet;
    switch (stdcheck::compound_file_kind(workbook_bytes)) {
        case stdcheck::CompoundFile::kEncryptedPackage:
            sheet.error = "the workbook is password-protected: save it without a password first";
            return sheet;
        case stdcheck::CompoundFile::kOlderFormat:
            sheet.error = "an older Excel workbook (.xls): save it as .xlsx first";
            return sheet;
        case stdcheck::CompoundFile::kNone:
            break;
    }
    const stdcheck::FirstSheet found = stdcheck::find_first_sheet(archive);
    switch (found.finding) {
        case stdcheck::SheetFinding::kArchiveFault:
            sheet.error = workbook_fault(archive);
            return sheet;
        case stdcheck::SheetFinding::kNoSheet:
            sheet.error = "the workbook has no sheet";
            return sheet;
        case stdcheck::SheetFinding::kNoSheetPart:
            sheet.error = "the workbook's first sheet is not in its archive";
            return sheet;
        case stdcheck::SheetFinding::kFound:
            break;
    }
    if (!archive.has(found.part)) {
        sheet.error = "the workbook's first sheet is not in its archive";
        return sheet;
    }
    sheet.part = found.part;
    if (!archive.read(sheet.part, sheet.xml)) sheet.error = workbook_fault(archive);
    return sheet;
}

}  // namespace

Result check_xlsx(std::string_view workbook_bytes, std::size_t columns) {
    XmlArchive archive(workbook_bytes);
    const SheetRead sheet = read_first_sheet(workbook_bytes, archive);
    if (!sheet.error.empty()) return failed(sheet.error);
    if (std::string why = check_sheet(sheet.xml, columns); !why.empty())
        return failed(std::move(why));
    return {true, {}};
}

Result annotate_xlsx(std::string_view workbook_bytes, const Annotation& annotation,
                     const std::string& out_path) {
    const Layout layout = lay_out(annotation, kMaxRows, "row");
    if (!layout.error.empty()) return failed(layout.error);

    XmlArchive archive(workbook_bytes, stdcheck::ArchiveUse::kRewrite);
    SheetRead sheet = read_first_sheet(workbook_bytes, archive);
    if (!sheet.error.empty()) return failed(sheet.error);
    std::string& xml = sheet.xml;

    SheetCells cells;
    for (const auto& [row, texts] : annotation.rows)
        cells[row] = &texts;
    if (layout.titles_row != 0) cells[layout.titles_row] = &annotation.titles;
    const SplicedSheet spliced = splice_sheet(xml, cells);
    if (!spliced.error.empty()) return failed(spliced.error);
    xml.clear();
    xml.shrink_to_fit();

    std::string packed;
    if (!archive.rewrite(sheet.part, spliced.xml, packed)) return failed(workbook_fault(archive));
    if (std::string write_error = stdcheck::write_file_whole(out_path, packed);
        !write_error.empty())
        return failed(std::move(write_error));
    return {true, layout.note};
}

}  // namespace annotate
