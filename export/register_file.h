// The register a list was imported from, handed back with each row's result
// in new columns beside the user's own: an .xlsx workbook or a CSV/TSV table;
// or the Word document it was read from, with a comment at each standard.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/row_store.h"
#include "lists/list_read.h"

namespace stdcheck {

// The result columns added to the register, UTF-8, in order.
const std::vector<std::string>& register_titles();

// A workbook sheet whose rows the list took, and its header row.
struct RegisterSheet {
    std::string name;    // UTF-8, as the workbook names it
    int header_row = 0;  // 1-based; 0: none known
};

// The register's file and what its reading found, kept from the import.
struct RegisterSource {
    std::string path;    // UTF-8: the table the list came from; its extension gives the kind
    std::string bytes;   // the file as it was read
    int header_row = 0;  // 1-based row that titles the number column; 0: none known
    // A workbook's sheets the list took, in order, each with its own header
    // row; empty: the first sheet alone, titled on header_row (and a CSV/TSV table).
    std::vector<RegisterSheet> sheets{};
};

// The register a list was read from: its file, its bytes and where its
// reading found the rows.
RegisterSource register_source(std::string path, std::string bytes, const ListRead& read);

struct RegisterWritten {
    std::string error;  // one UTF-8 line; "" when written
    std::string note;   // one UTF-8 line on a success, e.g. where the titles went; may be ""
    bool ok() const { return error.empty(); }
};

// What write_register would refuse for `source` whatever the rows: a table it
// cannot take the result columns into (its first sheet's rows out of order, no
// room left before the last column XFD, a record never closed...). Found
// before a batch, so that no batch runs for results that cannot be written.
// "" when it can be written back, else one UTF-8 line naming the file.
std::string check_register(const RegisterSource& source);

// Writes `source`'s table to `out_path` with the results of `rows` in result
// columns (a Word document: with a comment at the first citation of each
// number that needs attention or has a note, of every checked one with
// `comment_all`): each row's result on its RowDetails::sheet_row of its
// RowDetails::sheet, several numbers from one row joined with "；" in one
// cell; rows without a number get empty cells. Columns an earlier write-back
// added are written again where they stand. Nothing is written on failure;
// `out_path` may name the source.
RegisterWritten write_register(const RegisterSource& source, const std::vector<Row>& rows,
                               const std::string& out_path, bool comment_all = false);

}  // namespace stdcheck
