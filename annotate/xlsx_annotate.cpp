// A workbook handed back: only its first sheet's XML changes, and only by the
// cells spliced into it; every other entry is copied as it was packed. Result
// columns the sheet already has (found by their titles on the header row) are
// written again where they stand; the others go right of its last used column.
#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "annotate/annotate.h"
#include "annotate/cell_xml.h"
#include "annotate/layout.h"
#include "annotate/sheet_scan.h"
#include "annotate/sheet_splice.h"
#include "annotate/style_sheet.h"
#include "archive/first_sheet.h"
#include "archive/part_names.h"
#include "archive/shared_strings.h"
#include "archive/xml_archive.h"
#include "files/atomic_file.h"
#include "text/utf8.h"

namespace annotate {
namespace {

using stdcheck::ArchiveFault;

// A header cell longer than this is no title of ours.
constexpr std::size_t kMaxTitle = 256;
// Column widths in characters, as the export sizes its columns.
constexpr double kMinColumnWidth = 6;
constexpr double kMaxColumnWidth = 60;
constexpr double kColumnPadding = 2;
// How dates show in a register that shows none of its own.
constexpr char kDateFormat[] = "yyyy-mm-dd";
const std::string kContentTypes = "[Content_Types].xml";
constexpr char kStylesContentType[] =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
constexpr char kStylesRelationship[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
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
    std::string workbook;
    std::string styles;  // "" when none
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
    sheet.workbook = found.workbook;
    sheet.styles = found.styles;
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

// The serial number a sheet keeps "yyyy-mm-dd" as: days since 1899-12-30.
std::optional<long long> date_serial(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int y = 0, m = 0, d = 0;
    const auto number = [&](std::size_t at, std::size_t n, int& out) {
        const auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + n, out);
        return ec == std::errc() && end == text.data() + at + n;
    };
    if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d)) return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap))
        return std::nullopt;
    // Days from the civil calendar's epoch (H. Hinnant's algorithm).
    const auto days = [](long long year, long long month, long long day) {
        year -= month <= 2;
        const long long era = (year >= 0 ? year : year - 399) / 400;
        const long long yoe = year - era * 400;
        const long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe;
    };
    return days(y, m, d) - days(1899, 12, 30);
}

// `element` put before the end tag of the document `xml`'s root.
bool insert_before_end(std::string& xml, const std::string& element) {
    const std::size_t end = xml.rfind("</");
    if (end == std::string::npos) return false;
    xml.insert(end, element);
    return true;
}

// A relationship id the relationships part `rels` does not use yet.
std::string unused_id(const std::string& rels) {
    for (int n = 1;; ++n) {
        const std::string id = "rIdStyles" + std::to_string(n);
        if (rels.find("\"" + id + "\"") == std::string::npos) return id;
    }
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

    // New cells take the style of their row's last cell of the user's own:
    // titles the header's, results the row's.
    const std::set<int> ours(columns.begin(), columns.end());
    std::map<int, int> row_styles;
    for (const RowElement& row : scan.rows) {
        if (row.number != layout.titles_row && !annotation.rows.contains(row.number)) continue;
        for (auto c = row.cells.rbegin(); c != row.cells.rend(); ++c) {
            if (!ours.contains(c->column)) {
                row_styles[row.number] = c->style;
                break;
            }
        }
    }
    const auto row_style = [&](int row) {
        const auto it = row_styles.find(row);
        return it != row_styles.end() ? it->second : -1;
    };

    // The cell formats, read only when a cell needs one derived.
    std::optional<StyleSheet> styles;
    std::string styles_error;
    const auto style_sheet = [&]() -> StyleSheet* {
        if (!styles) {
            std::string part_xml;
            if (!sheet.styles.empty() && archive.has(sheet.styles) &&
                !archive.read(sheet.styles, part_xml)) {
                styles_error = workbook_fault(archive);
                return nullptr;
            }
            styles.emplace(std::move(part_xml));
            if (!styles->error().empty()) styles_error = styles->error();
        }
        return styles_error.empty() ? &*styles : nullptr;
    };
    // Dates show as the register shows its own: the format of a date cell
    // below the header, else yyyy-mm-dd.
    std::optional<int> date_format;
    const auto register_date_format = [&](StyleSheet& book) {
        if (date_format) return *date_format;
        for (const RowElement& row : scan.rows) {
            if (row.number <= layout.titles_row) continue;
            for (const CellElement& c : row.cells) {
                if (c.style >= 0 && !ours.contains(c.column) && book.shows_date(c.style)) {
                    date_format = book.number_format(c.style);
                    return *date_format;
                }
            }
        }
        date_format = book.custom_format(kDateFormat);
        return *date_format;
    };

    SheetEdits edits;
    const auto place = [&](int row, std::size_t i, const std::string& text, int style) {
        const int column = columns[i];
        PlacedCell cell{column, {}};
        const int index = static_cast<int>(i);
        if (index == annotation.status_column) {
            const auto fill = annotation.status_fills.find(text);
            if (fill != annotation.status_fills.end()) {
                if (StyleSheet* book = style_sheet())
                    style = book->derived(style, -1, fill->second);
            }
        }
        const std::optional<long long> serial =
            index == annotation.date_column ? date_serial(text) : std::nullopt;
        if (serial) {
            if (StyleSheet* book = style_sheet()) {
                if (!book->shows_date(style))
                    style =
                        book->derived(style, register_date_format(*book), StyleSheet::kKeepFill);
                cell.xml = number_cell(scan.prefix, row, column, *serial, style);
            }
        } else if (!text.empty()) {
            cell.xml = inline_cell(scan.prefix, row, column, text, style);
        } else if (style >= 0) {
            cell.xml = empty_cell(scan.prefix, row, column, style);  // a border goes on
        }
        edits[row].push_back(std::move(cell));
    };
    const auto in_column_order = [&](std::vector<PlacedCell>& cells) {
        std::sort(cells.begin(), cells.end(),
                  [](const PlacedCell& a, const PlacedCell& b) { return a.column < b.column; });
    };
    if (layout.titles_row != 0) {
        const int style = row_style(layout.titles_row);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] > scan.max_column) {
                edits[layout.titles_row].push_back(
                    {columns[i], inline_cell(scan.prefix, layout.titles_row, columns[i],
                                             annotation.titles[i], style)});
            }
        }
        in_column_order(edits[layout.titles_row]);
    }
    for (const auto& [row, texts] : annotation.rows) {
        const int style = row_style(row);
        for (std::size_t i = 0; i < columns.size(); ++i)
            place(row, i, texts[i], style);
        in_column_order(edits[row]);
    }
    if (!styles_error.empty()) return failed(styles_error);
    // New columns as wide as what they hold.
    ColumnWidths widths;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] <= scan.max_column) continue;
        double width = text::display_width(annotation.titles[i]);
        for (const auto& [row, texts] : annotation.rows)
            width = std::max(width, text::display_width(texts[i]));
        widths[columns[i]] = std::clamp(width + kColumnPadding, kMinColumnWidth, kMaxColumnWidth);
    }
    const SplicedSheet spliced = splice_sheet(xml, scan, edits, widths);
    if (!spliced.error.empty()) return failed(spliced.error);
    xml.clear();
    xml.shrink_to_fit();

    std::vector<XmlArchive::NewPart> parts{{sheet.part, spliced.xml}};
    std::string styles_xml, content_types, workbook_rels;
    if (styles && styles->changed()) {
        styles_xml = styles->xml();
        if (!styles->made()) {
            parts.push_back({sheet.styles, styles_xml});
        } else {
            // A workbook without cell formats gets a part for them, known to
            // the package and to the workbook.
            const std::string part = stdcheck::folder_of(sheet.workbook) + "styles.xml";
            const std::string rels = stdcheck::relationships_of(sheet.workbook);
            if (!archive.read(kContentTypes, content_types) || !archive.read(rels, workbook_rels))
                return failed(workbook_fault(archive));
            if (!insert_before_end(content_types, "<Override PartName=\"/" + part +
                                                      "\" ContentType=\"" + kStylesContentType +
                                                      "\"/>") ||
                !insert_before_end(workbook_rels, "<Relationship Id=\"" + unused_id(workbook_rels) +
                                                      "\" Type=\"" + kStylesRelationship +
                                                      "\" Target=\"" + "styles.xml\"/>"))
                return failed("the workbook's package is damaged");
            parts.push_back({part, styles_xml, true});
            parts.push_back({kContentTypes, content_types});
            parts.push_back({rels, workbook_rels});
        }
    }
    std::string packed;
    if (!archive.rewrite(parts, packed)) return failed(workbook_fault(archive));
    if (std::string write_error = stdcheck::write_file_whole(out_path, packed);
        !write_error.empty())
        return failed(std::move(write_error));
    return {true, layout.note};
}

}  // namespace annotate
