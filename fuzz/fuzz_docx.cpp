// Any bytes as a Word document: no crash, leak or unbounded growth in the
// archive and XML handling; and where the text stands, as the comments are
// marked by it, always inside the body and each byte of a passage mapped.
#include <cstdint>
#include <string_view>

#include "documents/documents.h"
#include "fuzz/passages_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    check_read(documents::read_docx(in));
    documents::DocxLayout layout;
    const documents::Read read = documents::read_docx(in, &layout);
    check_read(read);
    if (!read.ok()) return 0;
    FUZZ_CHECK(layout.origins.size() == read.passages.size());
    for (std::size_t i = 0; i < read.passages.size(); ++i) {
        FUZZ_CHECK(layout.origins[i].size() == read.passages[i].text.size());
        for (const int run : layout.origins[i])
            FUZZ_CHECK(run >= -1 && run < static_cast<int>(layout.runs.size()));
    }
    for (const documents::DocxRun& run : layout.runs)
        FUZZ_CHECK(run.begin >= 0 && run.begin < run.end);
    return 0;
}
