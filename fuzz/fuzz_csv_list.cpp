// Any bytes as a CSV or TSV table (the first byte picks which): no crash, a
// failure holds no numbers, and no number is blank or holds a zero byte.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "lists/csv_list.h"
#include "lists/number_column.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char separator = data[0] & 1 ? '\t' : ',';
    const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    const stdcheck::ListRead read = stdcheck::read_csv_list(in, separator);
    if (!read.ok()) {
        FUZZ_CHECK(read.numbers.empty());
        FUZZ_CHECK(!stdcheck::describe(read, "f.csv").empty());
        return 0;
    }
    for (const std::string& n : read.numbers) {
        FUZZ_CHECK(!stdcheck::is_blank_cell(n));
        FUZZ_CHECK(n.find('\0') == std::string::npos);
    }
    return 0;
}
