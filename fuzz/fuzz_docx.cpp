// Any bytes as a Word document: no crash, leak or unbounded growth in the
// archive and XML handling.
#include <cstdint>
#include <string_view>

#include "documents/documents.h"
#include "fuzz/passages_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    check_read(documents::read_docx(in));
    return 0;
}
