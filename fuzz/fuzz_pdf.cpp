// Any bytes as a PDF, read in-process through poppler: no crash, and
// poppler's failures end as one clause.
#include <cstdint>
#include <string_view>

#include "documents/documents.h"
#include "fuzz/passages_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    check_read(documents::read_pdf(in));
    return 0;
}
