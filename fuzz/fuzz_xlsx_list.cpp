// Any bytes as an XLSX workbook: no crash or leak in the archive and XML
// handling, a failure holds no numbers and says why in one line, and no
// number is blank or holds a zero byte.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "lists/number_column.h"
#include "lists/xlsx_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const stdcheck::ListRead read = stdcheck::read_xlsx_list(in);
    if (!read.ok()) {
        FUZZ_CHECK(read.numbers.empty());
        const std::string line = stdcheck::describe(read, "f.xlsx");
        FUZZ_CHECK(!line.empty() && line.find('\n') == std::string::npos);
        return 0;
    }
    for (const std::string& n : read.numbers) {
        FUZZ_CHECK(!stdcheck::is_blank_cell(n));
        FUZZ_CHECK(n.find('\0') == std::string::npos);
    }
    return 0;
}
