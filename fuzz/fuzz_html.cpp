// Any bytes as an HTML page: no crash or overrun in the scan, the charset
// guess or the references.
#include <cstdint>
#include <string_view>

#include "documents/documents.h"
#include "fuzz/passages_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    check_read(documents::read_html(in));
    return 0;
}
