/*
 * Opens a Word archive held in memory with libzip, finds one entry by name with case ignored, and
 * feeds its unpacked bytes in chunks to an expat parser. The parser's callbacks drop namespace
 * prefixes and pass each event on to a PartHandler. The handler can end the read early with
 * halt(); stream_part treats that as a normal end. Archive faults, expat errors and the caps on
 * entry count and unpacked size each become a clause.
 */
#include "documents/docx_part.h"

#include <expat.h>
#include <zip.h>

#include <memory>

#include "documents/limits.h"

namespace documents {
namespace {

// Bytes read per chunk: 64 << 10 = 65536.
constexpr int kChunk = 64 << 10;

PartHandler& handler_of(void* user_data) {
    return *static_cast<PartHandler*>(user_data);
}

// The part after the last colon, so "w:t" gives "t"; a name with no colon is returned whole.
std::string_view local_name(const XML_Char* qualified) {
    const std::string_view name(qualified);
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void on_start(void* user_data, const XML_Char* name, const XML_Char**) {
    handler_of(user_data).start(local_name(name));
}

void on_end(void* user_data, const XML_Char* name) {
    handler_of(user_data).end(local_name(name));
}

void on_text(void* user_data, const XML_Char* s, int length) {
    handler_of(user_data).text(std::string_view(s, static_cast<std::size_t>(length)));
}

// No part of a Word document declares a document type; refusing one rules
// out entity expansion altogether.
void on_doctype(void* user_data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    handler_of(user_data).halt("a document type declaration in it");
}

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct ParserDeleter {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

// libzip's messages open with a capital, as sentences; here they end a clause.
std::string zip_message(zip_error_t* error) {
    std::string message = zip_error_strerror(error);
    // Only an ASCII capital is lowered; a message starting with any other byte stays as it is.
    if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z') message[0] += 'a' - 'A';
    return message;
}

std::string unpacks_too_far() {
    // Shown in whole MiB, rounded down by the shift.
    return "unpacks to more than " + std::to_string(kMaxUnpacked >> 20) + " MiB";
}

}  // namespace

void PartHandler::halt(std::string clause) {
    // Only the first halt counts; a later clause is ignored and the parser is not stopped twice.
    if (halted_) return;
    halted_ = true;
    clause_ = std::move(clause);
    // XML_FALSE makes the stop final, so the running XML_ParseBuffer returns an error that the
    // read loop tells apart by halted_.
    XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

std::string stream_part(std::string_view bytes, const std::string& name, PartHandler& handler) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    std::unique_ptr<zip_t, ArchiveCloser> archive;
    if (source != nullptr) {
        archive.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
        // The archive owns the source only once it opens; on failure the source must be freed
        // here.
        if (!archive) zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!archive) return "not a .docx file";
    // Checked before any entry is located or read.
    if (zip_get_num_entries(archive.get(), 0) > kMaxArchiveEntries)
        return "more than " + std::to_string(kMaxArchiveEntries) + " entries in the archive";

    const zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return "not a .docx file (no " + name + ")";
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0)
        return "damaged " + name;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return "protected by a password";
    // The header's claim is only a shortcut: the count below is what holds.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > static_cast<zip_uint64_t>(kMaxUnpacked))
        return unpacks_too_far();

    const std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!file) return "damaged " + name + ": " + zip_message(zip_get_error(archive.get()));
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser) return "out of memory";
    XML_Parser p = parser.get();
    // halt() needs this parser, so it is set before any parsing starts.
    handler.parser_ = p;
    XML_SetUserData(p, &handler);
    XML_SetElementHandler(p, on_start, on_end);
    XML_SetCharacterDataHandler(p, on_text);
    XML_SetStartDoctypeDeclHandler(p, on_doctype);

    std::int64_t unpacked = 0;
    for (;;) {
        // The chunk is read straight into expat's own buffer, so nothing is copied.
        void* buffer = XML_GetBuffer(p, kChunk);
        if (buffer == nullptr) return "out of memory";
        const zip_int64_t n = zip_fread(file.get(), buffer, kChunk);
        if (n < 0) return "damaged " + name + ": " + zip_message(zip_file_get_error(file.get()));
        // The bytes actually unpacked count, whatever the header said, so a false size cannot get
        // past the cap.
        unpacked += n;
        if (unpacked > kMaxUnpacked) return unpacks_too_far();
        // A read of zero bytes marks the end, and expat is told this is the final buffer.
        if (XML_ParseBuffer(p, static_cast<int>(n), n == 0) == XML_STATUS_ERROR) {
            // A halt shows up as a parse error; it ends the read without a damage clause.
            if (handler.halted_) break;
            return "damaged " + name + ": " + XML_ErrorString(XML_GetErrorCode(p)) + " at line " +
                   std::to_string(XML_GetCurrentLineNumber(p));
        }
        if (n == 0) break;
    }
    // Empty when the part was read to its end or halted with no clause.
    return handler.clause();
}

}  // namespace documents
