// Any bytes as an XLSX workbook: no crash or leak in the archive and XML
// handling, a failure holds no numbers and says why in one line, and no
// number is blank or holds a zero byte.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/list_file.h"
#include "core/number_column.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const core::ListRead read = core::read_xlsx_list(in);
    if (!read.ok()) {
        FUZZ_CHECK(read.numbers.empty());
        const std::string line = core::describe(read, "f.xlsx");
        FUZZ_CHECK(!line.empty() && line.find('\n') == std::string::npos);
        return 0;
    }
    for (const std::string& n : read.numbers) {
        FUZZ_CHECK(!core::is_blank_cell(n));
        FUZZ_CHECK(n.find('\0') == std::string::npos);
    }
    return 0;
}
