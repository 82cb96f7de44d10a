// A workbook handed back: only its annotated sheets' XML changes, by the cells
// spliced into it, and its cell formats by the ones the new cells need; every
// other entry is copied as it was packed. Result columns a sheet already has
// (found by their titles on its header row) are written again where they
// stand; the others go right of its last used column.
#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "annotate/annotate.h"
#include "annotate/cell_xml.h"
#include "annotate/layout.h"
#include "annotate/package_parts.h"
#include "annotate/sheet_print.h"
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
// A title under a filter shares its cell with the filter's button.
constexpr double kFilterButton = 3;
// How dates show in a register that shows none of its own.
constexpr char kDateFormat[] = "yyyy-mm-dd";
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
            return "不是工作簿：文件是空的";
        case ArchiveFault::kNotAnArchive:
            return "不是 .xlsx 工作簿，或已损坏";
        case ArchiveFault::kTooManyEntries:
            return "工作簿压缩包里的条目超过 " + std::to_string(stdcheck::kMaxArchiveEntries) +
                   " 个";
        case ArchiveFault::kMissingPart:
            return "工作簿里缺少 " + part;
        case ArchiveFault::kEncrypted:
            return "工作簿已加密";
        case ArchiveFault::kTooLarge:
            return "工作簿解压后超过 " + std::to_string(stdcheck::kMaxUnpackedArchive >> 20) +
                   " MiB";
        case ArchiveFault::kOutOfMemory:
            return "内存不足";
        case ArchiveFault::kCannotRebuild:
            return archive.detail().empty() ? "无法重新打包工作簿"
                                            : "无法重新打包工作簿：" + archive.detail();
        case ArchiveFault::kNone:
        case ArchiveFault::kDamaged:
        case ArchiveFault::kDocumentType:
        case ArchiveFault::kTooDeep:
        case ArchiveFault::kHandler:
            break;
    }
    return "工作簿的 " + part + " 已损坏";
}

// The workbook's sheets and the parts beside them; `error` set when they
// cannot be found.
struct BookRead {
    stdcheck::WorkbookSheets book;
    std::string error;
};

BookRead read_book(std::string_view workbook_bytes, XmlArchive& archive) {
    BookRead read;
    switch (stdcheck::compound_file_kind(workbook_bytes)) {
        case stdcheck::CompoundFile::kEncryptedPackage:
            read.error = "工作簿设有密码：请先去掉密码另存";
            return read;
        case stdcheck::CompoundFile::kOlderFormat:
            read.error = "旧版 Excel 工作簿（.xls）：请先另存为 .xlsx";
            return read;
        case stdcheck::CompoundFile::kNone:
            break;
    }
    read.book = stdcheck::list_sheets(archive);
    switch (read.book.finding) {
        case stdcheck::SheetFinding::kArchiveFault:
            read.error = workbook_fault(archive);
            break;
        case stdcheck::SheetFinding::kNoSheet:
            read.error = "工作簿里没有工作表";
            break;
        case stdcheck::SheetFinding::kNoSheetPart:
        case stdcheck::SheetFinding::kFound:
            break;
    }
    return read;
}

// How messages name the sheet `name` ("" the first).
std::string sheet_label(const std::string& name) {
    return name.empty() ? "第一张工作表" : "工作表“" + name + "”";
}

// `message` about the first sheet said of sheet `name`.
std::string about(std::string message, const std::string& name) {
    static const std::string kFirst = "第一张工作表";
    if (!name.empty() && message.starts_with(kFirst))
        message.replace(0, kFirst.size(), sheet_label(name));
    return message;
}

// The part of sheet `name` ("" the first) into `part`; or why there is none.
std::string find_part(const BookRead& read, const XmlArchive& archive, const std::string& name,
                      std::string& part) {
    const std::vector<stdcheck::SheetEntry>& sheets = read.book.sheets;
    const auto found = name.empty() ? sheets.begin()
                                    : std::find_if(sheets.begin(), sheets.end(),
                                                   [&](const auto& s) { return s.name == name; });
    if (found == sheets.end()) {
        std::string listed;
        for (const stdcheck::SheetEntry& s : sheets)
            listed += (listed.empty() ? "" : "、") + s.name;
        return "没有名为“" + name + "”的工作表，工作簿里有：" + listed;
    }
    if (found->part.empty() || !archive.has(found->part))
        return "工作簿压缩包里没有" + sheet_label(name);
    part = found->part;
    return {};
}

// What the sheets of one workbook share: its archive, shared strings and
// cell formats, each read once and only when a sheet needs it.
class Book {
  public:
    Book(XmlArchive& archive, const stdcheck::WorkbookSheets& sheets)
        : archive_(archive), sheets_(sheets) {}

    XmlArchive& archive() { return archive_; }
    const stdcheck::WorkbookSheets& sheets() const { return sheets_; }

    // nullptr when the part cannot be read: see error().
    const stdcheck::SharedStringsHandler* shared_strings() {
        if (!shared_) {
            shared_.emplace(kMaxTitle);
            const std::string& part = sheets_.shared_strings;
            if (!part.empty() && archive_.has(part) && !archive_.parse(part, *shared_))
                error_ = workbook_fault(archive_);
        }
        return error_.empty() ? &*shared_ : nullptr;
    }
    StyleSheet* styles() {
        if (!styles_) {
            std::string xml;
            const std::string& part = sheets_.styles;
            if (!part.empty() && archive_.has(part) && !archive_.read(part, xml)) {
                error_ = workbook_fault(archive_);
                return nullptr;
            }
            styles_.emplace(std::move(xml));
        }
        // Formats that cannot be extended leave the new cells plain: dates as
        // text, statuses without fills, rather than no results at all.
        return error_.empty() && styles_->error().empty() ? &*styles_ : nullptr;
    }
    // Whether the cell formats were read (and so may have changed).
    const StyleSheet* styles_read() const { return styles_ ? &*styles_ : nullptr; }
    // The workbook's defined names; nullptr when they cannot be read: see error().
    DefinedNames* names() {
        if (!names_) names_.emplace(archive_, sheets_.workbook);
        if (!names_->error().empty() && error_.empty()) error_ = names_->error();
        return error_.empty() ? &*names_ : nullptr;
    }
    const DefinedNames* names_read() const { return names_ ? &*names_ : nullptr; }
    const std::string& error() const { return error_; }

  private:
    XmlArchive& archive_;
    const stdcheck::WorkbookSheets& sheets_;
    std::optional<stdcheck::SharedStringsHandler> shared_;
    std::optional<StyleSheet> styles_;
    std::optional<DefinedNames> names_;
    std::string error_;
};

// The texts of the header row's cells by column, as a reader shows them.
// False when the shared strings the row needs cannot be read.
bool header_texts(const SheetScan& scan, Book& book, std::map<int, std::string>& texts) {
    for (const CellText& cell : scan.texts) {
        if (cell.type != "s") {
            texts[cell.column] = stdcheck::unescape_ooxml(cell.text);
            continue;
        }
        const stdcheck::SharedStringsHandler* shared = book.shared_strings();
        if (shared == nullptr) return false;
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
// Earlier results begin with the first title: only from its column on are
// titles ours, so a column of the user's own that shares a title (a 说明 of
// theirs) is never written over.
std::vector<int> place_titles(const std::vector<std::string>& titles,
                              const std::map<int, std::string>& header, int last_used,
                              std::size_t& added) {
    std::vector<int> columns;
    added = 0;
    int from = 0;  // the first title's column; 0: no earlier results
    for (const std::string& title : titles) {
        int found = 0;
        for (const auto& [column, text] : header) {
            if ((from != 0 || columns.empty()) && column >= from &&
                trimmed(text) == trimmed(title) &&
                std::find(columns.begin(), columns.end(), column) == columns.end()) {
                found = column;
                break;
            }
        }
        if (columns.empty()) from = found;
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

// Annotates one sheet's XML in `xml`, the workbook's sheet at `index`; the
// note of a success.
Result annotate_sheet(const Annotation& annotation, const Layout& layout, Book& book, int index,
                      std::string& xml) {
    const SheetScan scan = scan_sheet(xml, layout.titles_row);
    if (!scan.error.empty()) return failed(about(scan.error, annotation.sheet));

    std::map<int, std::string> header;
    if (!header_texts(scan, book, header)) return failed(book.error());
    std::size_t added = 0;
    const std::vector<int> columns =
        place_titles(annotation.titles, header, scan.max_column, added);
    if (std::string why = room_for(scan, added); !why.empty())
        return failed(about(std::move(why), annotation.sheet));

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

    // Dates show as the register shows its own: the format of a date cell
    // below the header, else yyyy-mm-dd.
    std::optional<int> date_format;
    const auto register_date_format = [&](StyleSheet& formats) {
        if (date_format) return *date_format;
        for (const RowElement& row : scan.rows) {
            if (row.number <= layout.titles_row) continue;
            for (const CellElement& c : row.cells) {
                if (c.style >= 0 && !ours.contains(c.column) && formats.shows_date(c.style)) {
                    date_format = formats.number_format(c.style);
                    return *date_format;
                }
            }
        }
        date_format = formats.custom_format(kDateFormat);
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
                if (StyleSheet* formats = book.styles())
                    style = formats->derived(style, -1, fill->second);
            }
        }
        const std::optional<long long> serial =
            index == annotation.date_column ? date_serial(text) : std::nullopt;
        StyleSheet* dates = serial ? book.styles() : nullptr;
        if (dates != nullptr) {
            if (!dates->shows_date(style))
                style = dates->derived(style, register_date_format(*dates), StyleSheet::kKeepFill);
            cell.xml = number_cell(scan.prefix, row, column, *serial, style);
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
    if (!book.error().empty()) return failed(book.error());
    // New columns as wide as what they hold, and their titles with the
    // filter's button when the filter comes over them.
    const bool filtered = filters_titles(xml, scan, layout.titles_row);
    ColumnWidths widths;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] <= scan.max_column) continue;
        double width = 0;
        for (const auto& [row, texts] : annotation.rows)
            width = std::max(width, text::display_width(texts[i]));
        const double title = text::display_width(annotation.titles[i]) + kColumnPadding +
                             (filtered && layout.titles_row != 0 ? kFilterButton : 0);
        widths[columns[i]] =
            std::max(std::clamp(width + kColumnPadding, kMinColumnWidth, kMaxColumnWidth), title);
    }
    DefinedNames* names = book.names();
    if (names == nullptr) return failed(book.error());
    SheetFraming framing{layout.titles_row,
                         scan.max_column,
                         *std::max_element(columns.begin(), columns.end()),
                         widths,
                         names->formula(kPrintAreaName, index),
                         names->formula(kFilterName, index)};
    SheetFrame frame = frame_sheet(xml, scan, framing);
    if (!frame.print_area.empty()) names->set(kPrintAreaName, index, frame.print_area);
    if (!frame.filter_name.empty()) names->set(kFilterName, index, frame.filter_name);
    SplicedSheet spliced =
        splice_sheet(xml, scan, std::move(edits), widths, std::move(frame.edits));
    if (!spliced.error.empty()) return failed(about(spliced.error, annotation.sheet));
    xml = std::move(spliced.xml);

    return {true, layout.note};
}

// Each annotation's sheet part, refused when the workbook has no such sheet
// or when two annotations name one sheet; and, when asked, the sheet's index
// in the workbook.
std::string find_parts(const BookRead& read, const XmlArchive& archive,
                       const std::vector<Annotation>& annotations, std::vector<std::string>& parts,
                       std::vector<int>* indexes = nullptr) {
    if (!read.error.empty()) return read.error;
    for (const Annotation& a : annotations) {
        std::string part;
        if (std::string why = find_part(read, archive, a.sheet, part); !why.empty()) return why;
        if (indexes != nullptr) {
            const auto& sheets = read.book.sheets;
            indexes->push_back(
                static_cast<int>(std::find_if(sheets.begin(), sheets.end(),
                                              [&](const auto& s) { return s.part == part; }) -
                                 sheets.begin()));
        }
        if (std::find(parts.begin(), parts.end(), part) != parts.end())
            return sheet_label(a.sheet) + "被给了两次结果";
        parts.push_back(std::move(part));
    }
    if (parts.empty()) return "没有可写结果的工作表";
    return {};
}

}  // namespace

Result check_xlsx(std::string_view workbook_bytes, const std::vector<Annotation>& annotations) {
    XmlArchive archive(workbook_bytes);
    const BookRead read = read_book(workbook_bytes, archive);
    std::vector<std::string> parts;
    if (std::string why = find_parts(read, archive, annotations, parts); !why.empty())
        return failed(std::move(why));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string xml;
        if (!archive.read(parts[i], xml)) return failed(workbook_fault(archive));
        if (std::string why = check_sheet(xml, annotations[i].titles.size()); !why.empty())
            return failed(about(std::move(why), annotations[i].sheet));
    }
    return {true, {}};
}

Result annotate_xlsx(std::string_view workbook_bytes, const std::vector<Annotation>& annotations,
                     const std::string& out_path) {
    std::vector<Layout> layouts;
    for (const Annotation& a : annotations) {
        layouts.push_back(lay_out(a, kMaxRows, "行"));
        if (!layouts.back().error.empty())
            return failed(annotations.size() > 1
                              ? sheet_label(a.sheet) + "：" + layouts.back().error
                              : layouts.back().error);
    }

    XmlArchive archive(workbook_bytes, stdcheck::ArchiveUse::kRewrite);
    const BookRead read = read_book(workbook_bytes, archive);
    std::vector<std::string> sheet_parts;
    std::vector<int> indexes;
    if (std::string why = find_parts(read, archive, annotations, sheet_parts, &indexes);
        !why.empty())
        return failed(std::move(why));
    Book book(archive, read.book);

    // Every sheet is annotated before anything is written: one fails, none is.
    std::vector<std::string> sheets(annotations.size());
    std::string notes;
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        if (!archive.read(sheet_parts[i], sheets[i])) return failed(workbook_fault(archive));
        const Result r = annotate_sheet(annotations[i], layouts[i], book, indexes[i], sheets[i]);
        if (!r.ok) return r;
        if (!r.message.empty()) {
            notes += (notes.empty() ? "" : "；") +
                     (annotations.size() > 1 ? sheet_label(annotations[i].sheet) + "：" : "") +
                     r.message;
        }
    }

    std::vector<XmlArchive::NewPart> parts;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        parts.push_back({sheet_parts[i], sheets[i]});
    std::string styles_xml, content_types, workbook_rels, workbook_xml;
    if (const DefinedNames* names = book.names_read(); names != nullptr && names->changed()) {
        workbook_xml = names->xml();
        parts.push_back({read.book.workbook, workbook_xml});
    }
    const StyleSheet* styles = book.styles_read();
    if (styles != nullptr && styles->changed()) {
        styles_xml = styles->xml();
        if (!styles->made()) {
            parts.push_back({read.book.styles, styles_xml});
        } else {
            // A workbook without cell formats gets a part for them, known to
            // the package and to the workbook.
            const std::string& workbook = read.book.workbook;
            const std::string part = stdcheck::folder_of(workbook) + "styles.xml";
            const std::string rels = stdcheck::relationships_of(workbook);
            if (!archive.read(kContentTypes, content_types) || !archive.read(rels, workbook_rels))
                return failed(workbook_fault(archive));
            if (!insert_before_end(content_types, override_element(part, kStylesContentType)) ||
                !insert_before_end(workbook_rels,
                                   relationship_element(unused_id(workbook_rels, "rIdStyles"),
                                                        kStylesRelationship, "styles.xml")))
                return failed("工作簿的包结构已损坏");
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
    return {true, notes};
}

}  // namespace annotate
