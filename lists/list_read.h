// What a list reader hands back: each line or cell to check with its place,
// what was left out or mended on the way, or one reason why the file cannot
// be used; and the caps every reader keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_error.h"
#include "text/text.h"

namespace stdcheck {

// More standard numbers than this, as recognized (listed_numbers), make the
// whole list an error rather than a list the batch could never work through.
constexpr std::size_t kMaxListNumbers = 1'000'000;
// The lines of a text list and the cells of a table's number column a reader
// keeps before it gives up (a full sheet has 1,048,576 rows).
constexpr std::size_t kMaxListEntries = 1'000'000;
// A design document's passages: most are prose without a number, so a
// document may have far more of them than a list has lines; the cap bounds
// what they hold in memory together.
constexpr std::size_t kMaxListPassages = 4'000'000;
// The cells a workbook's reader takes may hold at most this many bytes of
// text together: one shared string can be handed out to any number of cells,
// so the unpacked cap alone does not bound them.
constexpr std::int64_t kMaxWorkbookText = std::int64_t{256} << 20;
// ... nor more than the workbook unpacks to plus this much, so the text a
// small workbook hands out stays in proportion to it.
constexpr std::int64_t kWorkbookTextAllowance = std::int64_t{16} << 20;
// One line, field or cell, in the file's bytes. A standard number takes a few
// dozen; a longer piece is left out and counted rather than held and passed
// on as one huge "number", or cut into a wrong one.
constexpr std::size_t kMaxListField = std::size_t{64} << 10;
// Notes kept; past this many the counts still grow.
constexpr std::size_t kMaxListNotes = 100;

// One line of a text list or one cell of a table's number column.
struct ListEntry {
    text::Text text;    // GBK, the whole line or cell
    std::string place;  // UTF-8: "第12行", or "Sheet1!C7" in a workbook
    int sheet_row = 0;  // 1-based: the sheet's row, the table's record or the list's line
    std::string sheet;  // UTF-8: the workbook sheet it stands in; "" for other lists
};

// One sheet of a workbook as its reading found it.
struct SheetSummary {
    std::string name;         // UTF-8, as the workbook names it
    int header_row = 0;       // 1-based row that titles its number column; 0 for none
    std::size_t numbers = 0;  // its cells that hold a standard number
    bool taken = false;       // its entries are in the list
};

struct ListRead {
    std::vector<ListEntry> entries;  // in list order; a text list's empty lines stay
    int header_row = 0;              // 1-based row that titles the number column; 0 for none
    // A workbook's sheets, in its order, each saying whether it was taken;
    // header_row is then the first taken sheet's. Empty for other lists.
    std::vector<SheetSummary> sheets;
    // A design document's passages: each number counts once, where it first
    // stood, and passages without one are prose, not skipped entries.
    bool document = false;
    std::size_t too_long = 0;  // lines or cells over kMaxListField, left out
    std::size_t mended = 0;    // lines or cells kept with unreadable bytes dropped
    // UTF-8, one line each, naming the place: what was left out or mended.
    std::vector<std::string> notes;
    FileError error = FileError::kNone;
    std::string detail;  // UTF-8: the system's reason, or what is wrong inside the file
    bool ok() const { return error == FileError::kNone; }
    // The entries' texts, in order.
    std::vector<text::Text> numbers() const;
};

// Files a line or cell left out for its length, or kept with unreadable bytes
// dropped, under its place.
void note_too_long(ListRead& read, const std::string& place);
void note_mended(ListRead& read, const std::string& place);

// Makes `read` the error of a reader past one of its caps: "more than
// 1,000,000 lines", `what` naming what was counted. Its entries go.
void fail_too_many(ListRead& read, std::size_t cap, std::string_view what);

// 1000000 as "1,000,000".
std::string grouped(std::size_t n);

// "第12行".
std::string line_place(std::size_t line);
void assign_line_place(std::size_t line, std::string& place);

// One UTF-8 line, without a newline, saying why `read` failed, e.g.
// "cannot read numbers.xlsx: not a spreadsheet (damaged, truncated or encrypted)";
// control characters in `path` are written as \xNN. "" when `read` is ok.
std::string describe(const ListRead& read, const std::string& path);

// Whether a list holds anything to check: a number that is not blank. One
// line saying it does not, on the same terms as describe.
bool holds_numbers(const std::vector<text::Text>& numbers);
std::string describe_no_numbers(const std::string& path);

}  // namespace stdcheck
