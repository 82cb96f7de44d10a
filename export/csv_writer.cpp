/*
 * Writes export rows as CSV, building each record in one reused string and writing it whole. The
 * header and every row take their field count from kExportColumnCount, so their columns stay
 * aligned.
 */
#include "export/csv_writer.h"

#include <string>
#include <string_view>

#include "export/export_columns.h"
#include "text/escape.h"

namespace stdcheck {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRecordEnd = "\r\n";

}  // namespace

void write_csv(std::ostream& out, const std::vector<Row>& rows) {
    // Lets a spreadsheet program tell the text is UTF-8 before it reads the Chinese titles.
    out << kByteOrderMark;
    std::string line;
    for (int c = 0; c < kExportColumnCount; ++c) {
        if (c > 0) line.push_back(',');
        text::append_csv_field(line, export_column_title(c));
    }
    line.append(kRecordEnd);
    out << line;
    for (const Row& row : rows) {
        line.clear();
        for (int c = 0; c < kExportColumnCount; ++c) {
            if (c > 0) line.push_back(',');
            text::append_csv_field(line, export_cell_utf8(row, c));
        }
        line.append(kRecordEnd);
        out << line;
    }
}

}  // namespace stdcheck
