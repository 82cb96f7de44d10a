#include "documents/documents.h"
#include "documents/passage_builder.h"

namespace documents {

Read read_docx(std::string_view) {
    Read read;
    return fail(read, "not yet");
}

}  // namespace documents
