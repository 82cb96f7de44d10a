// Any bytes as a CSV or TSV table (bit 0 of the first byte picks which; bit 1
// repeats the input past the field cap): the list checks, and no entry is blank.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "fuzz/list_check.h"
#include "lists/csv_list.h"
#include "lists/number_column.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char separator = data[0] & 1 ? '\t' : ',';
    std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string long_input;
    if (data[0] & 2) {
        long_input = repeated(in, stdcheck::kMaxListField);
        in = long_input;
    }
    const stdcheck::ListRead read = stdcheck::read_csv_list(in, separator);
    check_list(read, "f.csv");
    for (const stdcheck::ListEntry& e : read.entries)
        FUZZ_CHECK(!stdcheck::is_blank_cell(e.text));
    return 0;
}
