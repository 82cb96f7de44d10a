// What a list reader hands back: the numbers, or one reason why the file
// cannot be used, and the caps every reader keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_error.h"
#include "text/text.h"

namespace stdcheck {

// More numbers than this make the whole list an error rather than a list the
// batch could never work through (a full sheet has 1,048,576 rows).
constexpr std::size_t kMaxListNumbers = 1'000'000;
// The cells a workbook's reader takes may hold at most this many bytes of
// text together: one shared string can be handed out to any number of cells,
// so the unpacked cap alone does not bound them.
constexpr std::int64_t kMaxWorkbookText = std::int64_t{256} << 20;

struct ListRead {
    std::vector<text::Text> numbers;  // GBK, in list order; a text list's empty lines stay
    FileError error = FileError::kNone;
    std::string detail;  // UTF-8: the system's reason, or what is wrong inside the file
    bool ok() const { return error == FileError::kNone; }
};

// One UTF-8 line, without a newline, saying why `read` failed, e.g.
// "cannot read numbers.xlsx: not a spreadsheet (damaged, truncated or encrypted)";
// control characters in `path` are written as \xNN. "" when `read` is ok.
std::string describe(const ListRead& read, const std::string& path);

// Whether a list holds anything to check: a number that is not blank. One
// line saying it does not, on the same terms as describe.
bool holds_numbers(const std::vector<text::Text>& numbers);
std::string describe_no_numbers(const std::string& path);

}  // namespace stdcheck
