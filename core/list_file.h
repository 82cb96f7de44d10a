// Reading a list of standard numbers from the files people keep: text lists in
// UTF-8, UTF-16 or GBK, CSV and TSV tables, and XLSX workbooks. Each reader
// gives the numbers as GBK texts, or one reason why the file cannot be used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace core {

// More numbers than this make the whole list an error rather than a list the
// batch could never work through (a full sheet has 1,048,576 rows).
constexpr std::size_t kMaxListNumbers = 1'000'000;
// A workbook may unpack to at most this many bytes, counted while unpacking.
constexpr std::int64_t kMaxUnpackedWorkbook = std::int64_t{256} << 20;
// A workbook with more archive entries than this is refused before any is read.
constexpr std::int64_t kMaxWorkbookEntries = 10'000;
// The cells a workbook's reader takes may hold at most this many bytes of
// text together: one shared string can be handed out to any number of cells,
// so the unpacked cap alone does not bound them.
constexpr std::int64_t kMaxWorkbookText = std::int64_t{256} << 20;

enum class ListError {
    kNone,
    kUnreadable,       // cannot be opened or read; detail: the system's reason
    kIsDirectory,      // a folder was given
    kTooLarge,         // over kMaxReadFile bytes, or a workbook past one of its caps
    kNotASpreadsheet,  // .xlsx that is damaged, truncated, encrypted or has no first sheet
    kTooManyNumbers,   // more than kMaxListNumbers numbers
    kBadCsv,           // a quoted field that never closes
    kNotText,          // a text list or table holding zero bytes: binary data
};

struct ListRead {
    std::vector<text::Text> numbers;  // GBK, in list order; a text list's empty lines stay
    ListError error = ListError::kNone;
    std::string detail;  // UTF-8: the system's reason, or what is wrong inside the file
    bool ok() const { return error == ListError::kNone; }
};

// One UTF-8 line, without a newline, saying why `read` failed, e.g.
// "cannot read numbers.xlsx: not a spreadsheet (damaged, truncated or encrypted)";
// control characters in `path` are written as \xNN. "" when `read` is ok.
std::string describe(const ListRead& read, const std::string& path);

// Whether a list holds anything to check: a number that is not blank. One
// line saying it does not, on the same terms as describe.
bool holds_numbers(const std::vector<text::Text>& numbers);
std::string describe_no_numbers(const std::string& path);

// Reads the file at `path` (UTF-8, as the file system has it) once, as a
// stream, so FIFOs and process substitutions work; "-" is standard input. The
// kind follows the extension, case-insensitively: .csv, .tsv, .xlsx; anything
// else, and standard input, is a text list. An empty file is an empty list.
ListRead read_list_file(const std::string& path);

// The readers over bytes already in memory (drops, pastes, tests).
//
// A text list: one number per line. UTF-8 with or without a byte-order mark,
// UTF-16 LE or BE with one, else GBK when the bytes are not valid UTF-8. Lines
// end at CR LF, LF or CR; a final line break adds no line; empty lines stay as
// empty numbers. A character GBK lacks becomes "?".
ListRead read_text_list(std::string_view bytes);
// A CSV (separator ',') or TSV ('\t') table with RFC 4180 quoting, in the
// encodings of a text list. The numbers are the non-blank cells of the column
// headed 待查标准编号, 标准编号, 标准号 or 编号 in the first non-blank row
// (that row is then skipped), else of the first column.
ListRead read_csv_list(std::string_view bytes, char separator);
// The first sheet of an XLSX workbook, with the table's column rule. Integer
// numbers read as their digits (50001), other numbers in their shortest
// round-trip form, booleans as TRUE and FALSE.
ListRead read_xlsx_list(std::string_view bytes);

}  // namespace core
