/*
 * Scans a worksheet's XML once with expat and records where things are, as byte offsets into the
 * text, so later edits can be spliced in. It records the root's direct children and tags such as
 * sheetPr, sheetFormatPr, autoFilter, pageMargins and pageSetup. It also records the cols and col
 * elements, sheetData with each row's and cell's spans, the used cell bounds, and the texts of one
 * chosen row. Scanner holds the parse state that expat's C callbacks reach through the user-data
 * pointer, and scan_sheet sets it up and parses the whole text in one call. Errors stop the
 * parser, and only the first message is kept.
 */
#include "annotate/sheet_scan.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "annotate/cell_xml.h"
#include "text/text.h"

namespace annotate {
namespace {

// Drops any namespace prefix, so "x:row" gives "row"; prefixed and unprefixed sheets scan the
// same.
std::string_view local(std::string_view qualified) {
    const std::size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Expat passes attributes as a null-ended array of name and value pairs; this returns the value,
// or nullptr when the name is absent.
const char* find_attribute(const char** attributes, std::string_view name) {
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
        if (std::string_view(a[0]) == name) return a[1];
    }
    return nullptr;
}

// Each depth field holds the depth of the element it tracks, with the root at 1 and 0 meaning "not
// inside". depth_ is the current depth, and data_depth_, cols_depth_, text_depth_ and
// phonetic_depth_ track sheetData, cols, the kept <v> or <t>, and <rPh>.
class Scanner {
  public:
    Scanner(XML_Parser parser, int text_row) : parser_(parser), text_row_(text_row) {}

    SheetScan scan;

    void start(std::string_view name, const char** attributes) {
        ++depth_;
        const std::string_view local_name = local(name);
        // Every direct child of the root is listed with its start offset, so a new element can
        // later be placed before a given one.
        if (depth_ == 2) scan.children.push_back({std::string(local_name), offset()});
        // Outside sheetData only structural tags are recorded, and the return below skips the row
        // and cell handling.
        if (data_depth_ == 0) {
            if (depth_ == 2) {
                // A tag's span is its start tag's bytes: offset() is where the current event
                // begins and size() is its length.
                const auto tag = [&]() { return SheetTag{true, offset(), size(), false}; };
                if (local_name == "sheetPr") scan.sheet_properties = tag();
                if (local_name == "sheetFormatPr") scan.sheet_format = tag();
                if (local_name == "autoFilter") scan.auto_filter = tag();
                if (local_name == "pageMargins") scan.page_margins = tag();
                if (local_name == "pageSetup") scan.page_setup = tag();
            } else if (depth_ == 3 && local_name == "pageSetUpPr" && scan.sheet_properties.found &&
                       !scan.page_fit.found) {
                // Only the first pageSetUpPr met after a sheetPr counts, as the tag carrying the
                // fit-to-page flag.
                scan.page_fit = {true, offset(), size(), false};
            }
            if (local_name == "sheetData" && !scan.has_data) {
                data_depth_ = depth_;
                scan.has_data = true;
                // The prefix is the qualified name minus its local part, so "x:sheetData" gives
                // "x:". New elements can then be written in the same namespace.
                scan.prefix = std::string(name.substr(0, name.size() - local_name.size()));
                scan.data_tag_begin = offset();
                scan.data_tag_size = size();
            } else if (local_name == "dimension" && !scan.has_dimension) {
                scan.has_dimension = true;
                scan.dimension_begin = offset();
                scan.dimension_size = size();
            } else if (local_name == "mergeCell") {
                merged(find_attribute(attributes, "ref"));
            } else if (local_name == "cols" && depth_ == 2 && !scan.has_cols) {
                scan.has_cols = true;
                cols_depth_ = depth_;
                scan.cols_tag_begin = offset();
                scan.cols_tag_size = size();
            } else if (local_name == "col" && cols_depth_ != 0 && depth_ == cols_depth_ + 1) {
                scan.cols.push_back({number(find_attribute(attributes, "min")),
                                     number(find_attribute(attributes, "max")), offset(), size(),
                                     offset() + size()});
            }
            return;
        }
        // Inside sheetData, rows sit at data_depth_ + 1 and their cells at data_depth_ + 2.
        if (depth_ == data_depth_ + 1 && local_name == "row") {
            row_start(find_attribute(attributes, "r"));
        } else if (depth_ == data_depth_ + 2 && in_row_) {
            RowElement& row = scan.rows.back();
            if (local_name == "c") {
                cell(row, attributes);
            } else if (row.insert_at == 0) {
                row.insert_at = offset();  // new cells go before an extLst
            }
        } else if (in_text_cell_ && (local_name == "v" || local_name == "t")) {
            // A phonetic run's <t> reads aloud what the cell says; it is not the text.
            if (local_name == "v" || phonetic_depth_ == 0) text_depth_ = depth_;
        } else if (in_text_cell_ && local_name == "rPh") {
            // Only the outermost <rPh> is remembered, so any <t> nested inside it is never kept.
            if (phonetic_depth_ == 0) phonetic_depth_ = depth_;
        }
    }

    void text(std::string_view data) {
        // Expat may hand one text node over in several pieces, so each piece is appended to the
        // last recorded text cell.
        if (text_depth_ != 0) scan.texts.back().text.append(data);
    }

    void end(std::string_view name) {
        const std::string_view local_name = local(name);
        if (depth_ == text_depth_) text_depth_ = 0;
        if (depth_ == phonetic_depth_) phonetic_depth_ = 0;
        if (in_row_ && depth_ == data_depth_ + 2 && local_name == "c") {
            CellElement& c = scan.rows.back().cells.back();
            // For <c .../> the end event has size 0, so the cell ends where its start tag ends;
            // otherwise it ends after </c>.
            c.end = size() == 0 ? c.begin + cell_tag_size_ : offset() + size();
            in_text_cell_ = false;
        }
        if (cols_depth_ != 0 && depth_ == cols_depth_ + 1 && local_name == "col" && size() > 0)
            scan.cols.back().end = offset() + size();
        if (depth_ == 2 && local_name == "sheetPr" && size() == 0)
            scan.sheet_properties.self_closing = true;
        // root_close is where the root's end tag begins, the fallback spot for appending a child.
        if (depth_ == 1) scan.root_close = offset();
        if (cols_depth_ != 0 && depth_ == cols_depth_) {
            cols_depth_ = 0;
            scan.cols_close = offset();
            scan.cols_self_closing = size() == 0;
        }
        if (data_depth_ != 0 && depth_ == data_depth_) {
            data_depth_ = 0;
            scan.data_end = offset();
            scan.data_self_closing = size() == 0;
        } else if (in_row_ && depth_ == data_depth_ + 1 && local_name == "row") {
            in_row_ = false;
            RowElement& row = scan.rows.back();
            row.self_closing = size() == 0;
            // A row with no non-cell child gets its insert point at its end event's offset.
            if (row.insert_at == 0) row.insert_at = offset();
        }
        --depth_;
    }

    void declaration(const char* encoding) {
        // Only a declared encoding is checked, case-insensitively; a declaration without one
        // passes.
        if (encoding != nullptr && !text::same_ignoring_case(encoding, "UTF-8"))
            fail(std::string("第一张工作表是 ") + encoding + " 编码，不是 UTF-8");
    }

    void fail(std::string why) {
        if (scan.error.empty()) scan.error = std::move(why);
        // XML_FALSE makes the stop final, and XML_Parse then returns an error. scan_sheet keeps
        // this message because error is already set.
        XML_StopParser(parser_, XML_FALSE);
    }

  private:
    std::size_t offset() const {
        // The whole text goes to expat in one call, so this index is also an offset into
        // scan_sheet's xml.
        return static_cast<std::size_t>(XML_GetCurrentByteIndex(parser_));
    }
    std::size_t size() const { return static_cast<std::size_t>(XML_GetCurrentByteCount(parser_)); }

    void row_start(const char* r) {
        // A row without r is numbered one past the previous row; for example, r="3" followed by a
        // row with no r gives 4.
        int number = last_row_ + 1;
        if (r != nullptr) {
            const std::string_view s(r);
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), number);
            if (ec != std::errc() || end != s.data() + s.size()) number = 0;
        }
        // Row numbers must lie in 1..kMaxRows and strictly rise, so a repeated number fails just
        // like a reversed one.
        if (number < 1 || number > kMaxRows)
            return fail("第一张工作表有行号为“" + std::string(r ? r : "") + "”的行");
        if (number <= last_row_)
            return fail("第一张工作表的行在第 " + std::to_string(number) + " 行处次序颠倒");
        last_row_ = number;
        in_row_ = true;
        last_column_ = 0;
        RowElement row;
        row.number = number;
        row.tag_begin = offset();
        row.tag_size = size();
        scan.rows.push_back(row);
    }

    void cell(RowElement& element, const char** attributes) {
        const int row = element.number;
        const char* r = find_attribute(attributes, "r");
        // A cell with no r, or with one column_of cannot read, takes the column after the previous
        // cell in its row.
        const int column =
            r != nullptr ? column_of(r).value_or(last_column_ + 1) : last_column_ + 1;
        if (column <= last_column_)
            return fail("第一张工作表第 " + std::to_string(row) + " 行的单元格次序颠倒");
        last_column_ = column;
        CellElement c;
        c.column = column;
        c.begin = offset();
        cell_tag_size_ = size();
        // s is kept only when it is a whole non-negative integer; otherwise c.style keeps its
        // default.
        if (const char* s = find_attribute(attributes, "s")) {
            int style = -1;
            const std::string_view v(s);
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), style);
            if (ec == std::errc() && end == v.data() + v.size() && style >= 0) c.style = style;
        }
        element.cells.push_back(c);
        // Cells of text_row_ get an entry in texts with their t type, and in_text_cell_ lets
        // start() find their <v> or <t>.
        if (row == text_row_) {
            const char* t = find_attribute(attributes, "t");
            scan.texts.push_back({column, t != nullptr ? t : "", {}});
            in_text_cell_ = true;
        }
        // min_row and min_column use 0 for "not yet set", so the first cell always sets them.
        if (scan.min_row == 0 || row < scan.min_row) scan.min_row = row;
        scan.max_row = std::max(scan.max_row, row);
        if (scan.min_column == 0 || column < scan.min_column) scan.min_column = column;
        scan.max_column = std::max(scan.max_column, column);
    }

    // A merged range's cells right of its first need no element, but the
    // range still covers them.
    void merged(const char* ref) {
        // Only the right edge matters: "A1:D1" raises max_column to 4, and a single reference uses
        // its own column.
        if (ref == nullptr) return;
        const std::string_view s(ref);
        const std::size_t colon = s.find(':');
        const std::optional<int> right =
            column_of(colon == std::string_view::npos ? s : s.substr(colon + 1));
        if (right) scan.max_column = std::max(scan.max_column, *right);
    }

    // Text that is missing or not wholly a number reads as 0.
    static int number(const char* s) {
        int n = 0;
        if (s == nullptr) return 0;
        const std::string_view v(s);
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        return ec == std::errc() && end == v.data() + v.size() ? n : 0;
    }

    XML_Parser parser_;
    int cols_depth_ = 0;
    int text_row_ = 0;
    bool in_text_cell_ = false;
    int text_depth_ = 0;      // inside the <v> or <t> whose text is kept
    int phonetic_depth_ = 0;  // inside an <rPh>
    std::size_t cell_tag_size_ = 0;
    int depth_ = 0;
    int data_depth_ = 0;
    bool in_row_ = false;
    int last_row_ = 0;
    int last_column_ = 0;
};

// Expat's callbacks are free functions; each turns user_data back into the Scanner that scan_sheet
// registered.
Scanner& scanner_of(void* user_data) {
    return *static_cast<Scanner*>(user_data);
}

void on_start(void* user_data, const XML_Char* name, const XML_Char** attributes) {
    scanner_of(user_data).start(name, attributes);
}

void on_end(void* user_data, const XML_Char* name) {
    scanner_of(user_data).end(name);
}

void on_text(void* user_data, const XML_Char* data, int size) {
    scanner_of(user_data).text(std::string_view(data, static_cast<std::size_t>(size)));
}

void on_declaration(void* user_data, const XML_Char*, const XML_Char* encoding, int) {
    scanner_of(user_data).declaration(encoding);
}

// No worksheet declares a document type; refusing one rules out entity
// expansion altogether.
void on_doctype(void* user_data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    scanner_of(user_data).fail("第一张工作表含文档类型声明（DOCTYPE）");
}

// Lets unique_ptr free the parser on every return path.
struct ParserDeleter {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

}  // namespace

// text_row is the row, counted from 1, whose cells' texts are collected; a number no row has
// collects nothing. Every failure returns a SheetScan with only error to rely on.
SheetScan scan_sheet(std::string_view xml, int text_row) {
    // Offsets into the text are only of use where new UTF-8 can go in as it is.
    if (xml.starts_with("\xFF\xFE") || xml.starts_with("\xFE\xFF") ||
        xml.substr(0, 4).find('\0') != std::string_view::npos) {
        SheetScan scan;
        scan.error = "第一张工作表是 UTF-16 编码，不是 UTF-8";
        return scan;
    }
    // Creating the parser with "UTF-8" makes expat read the input as UTF-8 whatever the
    // declaration names; declaration() refuses other names.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
    if (!parser) {
        SheetScan scan;
        scan.error = "内存不足";
        return scan;
    }
    XML_Parser p = parser.get();
    Scanner scanner(p, text_row);
    XML_SetUserData(p, &scanner);
    XML_SetElementHandler(p, on_start, on_end);
    XML_SetCharacterDataHandler(p, on_text);
    XML_SetXmlDeclHandler(p, on_declaration);
    XML_SetStartDoctypeDeclHandler(p, on_doctype);
    // A syntax error reports expat's current line, unless a callback has already set its own
    // message.
    if (XML_Parse(p, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_ERROR &&
        scanner.scan.error.empty()) {
        scanner.scan.error = "第一张工作表已损坏：第 " +
                             std::to_string(XML_GetCurrentLineNumber(p)) + " 行 XML 格式有误";
    }
    // A sheet that parses but has no sheetData is still refused.
    if (scanner.scan.error.empty() && !scanner.scan.has_data)
        scanner.scan.error = "第一张工作表没有单元格（可能是图表工作表）";
    return std::move(scanner.scan);
}

}  // namespace annotate
