// A workbook handed back: only its first sheet's XML changes, and only by the
// cells spliced into it; every other entry is copied as it was packed. Result
// columns the sheet already has (found by their titles on the header row) are
// written again where they stand; the others go right of its last used column.
#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>

#include "annotate/annotate.h"
#include "annotate/cell_xml.h"
#include "annotate/layout.h"
#include "annotate/sheet_scan.h"
#include "annotate/sheet_splice.h"
#include "archive/first_sheet.h"
#include "archive/shared_strings.h"
#include "archive/xml_archive.h"
#include "files/atomic_file.h"

namespace annotate {
namespace {

using stdcheck::ArchiveFault;

// A header cell longer than this is no title of ours.
constexpr std::size_t kMaxTitle = 256;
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
    std::string shared_strings;  // "" when none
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
    sheet.shared_strings = found.shared_strings;
    if (!archive.read(sheet.part, sheet.xml)) sheet.error = workbook_fault(archive);
    return sheet;
}

// The texts of the header row's cells by column, as a reader shows them.
// False when the shared strings the row needs cannot be read.
bool header_texts(const SheetScan& scan, XmlArchive& archive, const std::string& shared_part,
                  std::map<int, std::string>& texts) {
    std::optional<stdcheck::SharedStringsHandler> shared;
    for (const CellText& cell : scan.texts) {
        if (cell.type != "s") {
            texts[cell.column] = stdcheck::unescape_ooxml(cell.text);
            continue;
        }
        if (!shared) {
            shared.emplace(kMaxTitle);
            if (!shared_part.empty() && archive.has(shared_part) &&
                !archive.parse(shared_part, *shared))
                return false;
        }
        std::size_t index = 0;
        const auto [end, ec] =
            std::from_chars(cell.text.data(), cell.text.data() + cell.text.size(), index);
        if (ec == std::errc() && end == cell.text.data() + cell.text.size() &&
            index < shared->count())
            texts[cell.column] = std::string(shared->at(index));
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_xml_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_xml_space(s.back()))
        s.remove_suffix(1);
    return s;
}

// Each title's column: where the header row already has it, else the next
// one right of the sheet's last used column. `added`: how many are new.
std::vector<int> place_titles(const std::vector<std::string>& titles,
                              const std::map<int, std::string>& header, int last_used,
                              std::size_t& added) {
    std::vector<int> columns;
    added = 0;
    for (const std::string& title : titles) {
        int found = 0;
        for (const auto& [column, text] : header) {
            if (trimmed(text) == trimmed(title) &&
                std::find(columns.begin(), columns.end(), column) == columns.end()) {
                found = column;
                break;
            }
        }
        columns.push_back(found != 0 ? found : last_used + static_cast<int>(++added));
    }
    return columns;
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
    const SheetScan scan = scan_sheet(xml, layout.titles_row);
    if (!scan.error.empty()) return failed(scan.error);

    std::map<int, std::string> header;
    if (!header_texts(scan, archive, sheet.shared_strings, header))
        return failed(workbook_fault(archive));
    std::size_t added = 0;
    const std::vector<int> columns =
        place_titles(annotation.titles, header, scan.max_column, added);
    if (std::string why = room_for(scan, added); !why.empty()) return failed(std::move(why));

    // Cells kept where they stand keep their style when emptied.
    std::map<std::pair<int, int>, int> styles;
    for (const RowElement& row : scan.rows) {
        if (!annotation.rows.contains(row.number)) continue;
        for (const CellElement& c : row.cells)
            styles[{row.number, c.column}] = c.style;
    }
    SheetEdits edits;
    const auto place = [&](int row, std::size_t i, const std::string& text) {
        const int column = columns[i];
        const auto style = styles.find({row, column});
        const int s = style != styles.end() ? style->second : -1;
        PlacedCell cell{column, {}};
        if (!text.empty()) {
            cell.xml = inline_cell(scan.prefix, row, column, text, s);
        } else if (s >= 0) {
            cell.xml = empty_cell(scan.prefix, row, column, s);
        }
        edits[row].push_back(std::move(cell));
    };
    const auto in_column_order = [&](std::vector<PlacedCell>& cells) {
        std::sort(cells.begin(), cells.end(),
                  [](const PlacedCell& a, const PlacedCell& b) { return a.column < b.column; });
    };
    if (layout.titles_row != 0) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] > scan.max_column) place(layout.titles_row, i, annotation.titles[i]);
        }
        in_column_order(edits[layout.titles_row]);
    }
    for (const auto& [row, texts] : annotation.rows) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            place(row, i, texts[i]);
        in_column_order(edits[row]);
    }
    const SplicedSheet spliced = splice_sheet(xml, scan, edits);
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
