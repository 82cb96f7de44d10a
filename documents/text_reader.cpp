// Plain text, a passage per line, and the choice of reader by file name.
#include <string>

#include "documents/documents.h"
#include "documents/passage_builder.h"
#include "documents/places.h"
#include "files/extension.h"
#include "text/utf8.h"

namespace documents {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

// A UTF-8 byte order mark settles the encoding. Otherwise bytes that are not valid UTF-8 as a
// whole are read as GBK. Each '\n' ends a line, and a '\r' before it is whitespace the builder
// drops. Blank lines still count, so numbers match the file's own lines.
Read read_plain_text(std::string_view bytes) {
    Read read;
    if (bytes.empty()) return fail(read, "空文件");
    const bool bom = bytes.starts_with(kUtf8Bom);
    if (bom) bytes.remove_prefix(kUtf8Bom.size());
    const bool gbk = !bom && !text::is_valid_utf8(bytes);
    PassageBuilder builder(read);
    int line = 0;
    std::size_t at = 0;
    while (at < bytes.size() && !builder.full()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        add_encoded(builder, bytes.substr(at, end - at), gbk);
        builder.finish(line_place(++line));
        at = end + 1;
    }
    return require_text(read);
}

// The extension is compared lowercased; any extension not listed, or none, is read as plain text.
Read read_document(std::string_view bytes, std::string_view file_name) {
    const std::string ext = stdcheck::lowered_extension(file_name);
    if (ext == "docx") return read_docx(bytes);
    if (ext == "pdf") return read_pdf(bytes);
    if (ext == "htm" || ext == "html") return read_html(bytes);
    return read_plain_text(bytes);
}

}  // namespace documents
