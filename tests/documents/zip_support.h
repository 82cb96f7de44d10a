// Word documents assembled entry by entry with libzip, for the shapes a
// writer library will not produce: hand-written XML, encrypted entries.
#pragma once

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

namespace documents_test {

struct Entry {
    std::string name;
    std::string bytes;
};

// The archive's bytes; each entry encrypted with `password` unless it is empty.
inline std::string zip_of(const std::vector<Entry>& entries, const char* password = "") {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(out);
    zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    for (const Entry& e : entries) {
        zip_source_t* in = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.c_str(), in, ZIP_FL_ENC_UTF_8);
        if (*password != '\0')
            zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256,
                                    password);
    }
    zip_close(archive);
    std::string bytes;
    zip_source_open(out);
    zip_source_seek(out, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(zip_source_tell(out)));
    zip_source_seek(out, 0, SEEK_SET);
    zip_source_read(out, bytes.data(), bytes.size());
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&error);
    return bytes;
}

// A .docx whose body is `body_xml` (WordprocessingML with the w: prefix).
inline std::string docx_of(const std::string& body_xml, const char* password = "") {
    return zip_of({{"[Content_Types].xml", "<Types/>"},
                   {"word/document.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                    "2006/main\" xmlns:mc=\"http://schemas.openxmlformats.org/"
                    "markup-compatibility/2006\"><w:body>" +
                        body_xml + "</w:body></w:document>"}},
                  password);
}

inline std::string paragraph(const std::string& text) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

}  // namespace documents_test
