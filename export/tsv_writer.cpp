/*
 * Writes rows as TSV: a title line for the list's own columns, then one line per row, each cell
 * escaped so it stays in its field; by default a cell a spreadsheet would read as a formula is
 * made text first.
 */
#include "export/tsv_writer.h"

#include <string>

#include "export/export_columns.h"
#include "text/escape.h"

namespace stdcheck {

namespace {

// Past the list's own columns the details would make lines few scripts expect.
constexpr int kTsvColumns = kColumnCount;

// The spreadsheet-text rule, when chosen, runs before the TSV escape, so the escape is always
// applied last.
std::string tsv_cell(const std::string& utf8, TsvCells cells) {
    return text::escape_tsv_cell(cells == TsvCells::kAsWritten ? utf8
                                                               : text::spreadsheet_text(utf8));
}

}  // namespace

void write_tsv(std::ostream& out, const std::vector<Row>& rows, TsvCells cells) {
    // Each line is built whole in one reused buffer, then written with a single stream insertion.
    std::string line;
    for (int c = 0; c < kTsvColumns; ++c) {
        if (c > 0) line.push_back('\t');
        // Titles get only the TSV escape, whatever `cells` says.
        line.append(text::escape_tsv_cell(export_column_title(c)));
    }
    line.push_back('\n');
    out << line;
    for (const Row& row : rows) {
        line.clear();
        for (int c = 0; c < kTsvColumns; ++c) {
            if (c > 0) line.push_back('\t');
            line.append(tsv_cell(export_cell_utf8(row, c), cells));
        }
        line.push_back('\n');
        out << line;
    }
}

}  // namespace stdcheck
