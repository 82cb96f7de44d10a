// The CSV export: what a spreadsheet program opens as UTF-8 and splits right.
#include <string>
#include <string_view>

#include "export/export.h"
#include "export/export_columns.h"

namespace stdcheck {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRecordEnd = "\r\n";
// A field that starts with one of these gets an apostrophe in front, so a spreadsheet reads it as
// text, not as a formula.
constexpr std::string_view kFormulaLeads = "=+-@\t\r";
constexpr char kTextMark = '\'';

// Appends one field. A field with no comma, quote, CR or LF is written bare; any other is quoted
// with its inner quotes doubled. For example, a"b becomes "a""b" and =1,2 becomes "'=1,2".
void append_field(std::string& line, std::string_view field) {
    const bool formula_like =
        !field.empty() && kFormulaLeads.find(field.front()) != std::string_view::npos;
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        if (formula_like) line.push_back(kTextMark);
        line.append(field);
        return;
    }
    line.push_back('"');
    if (formula_like) line.push_back(kTextMark);
    for (const char c : field) {
        if (c == '"') line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

}  // namespace

// Writes the byte order mark first, then the title record and one record per row, each ended by
// CRLF. The line buffer is reused across records.
void write_csv(std::ostream& out, const std::vector<Row>& rows) {
    out << kByteOrderMark;
    std::string line;
    for (int c = 0; c < kExportColumnCount; ++c) {
        if (c > 0) line.push_back(',');
        append_field(line, export_column_title(c));
    }
    line.append(kRecordEnd);
    out << line;
    for (const Row& row : rows) {
        line.clear();
        for (int c = 0; c < kExportColumnCount; ++c) {
            if (c > 0) line.push_back(',');
            append_field(line, export_cell_utf8(row, c));
        }
        line.append(kRecordEnd);
        out << line;
    }
}

}  // namespace stdcheck
