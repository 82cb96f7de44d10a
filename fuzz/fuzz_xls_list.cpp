// Any bytes as an older Excel workbook, after the compound file's signature
// when the first byte is odd, so the directory and sector chains come within
// the fuzzer's reach: no crash or leak, and the list checks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/list_check.h"
#include "lists/xls_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) in.insert(0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    stdcheck::ListRead failure;
    const std::vector<stdcheck::SheetList> sheets = stdcheck::read_xls_sheets(in, failure);
    check_list(failure, "f.xls");
    FUZZ_CHECK(sheets.empty() != failure.ok());
    for (const stdcheck::SheetList& sheet : sheets) {
        FUZZ_CHECK(!sheet.name.empty());
        check_list(sheet.read, "f.xls");
    }
    return 0;
}
