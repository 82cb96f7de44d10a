#include "archive/xml_archive.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace stdcheck {
namespace {

constexpr int kChunk = 64 << 10;

constexpr std::string_view kCompoundFileMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
// The stream an encrypted document keeps its package in, as its UTF-16 name.
constexpr std::string_view kEncryptedPackageName("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0",
                                                 32);

// libzip's failure in the words of our messages; its own texts are English.
std::string zip_message(zip_error_t* error) {
    switch (zip_error_code_zip(error)) {
        case ZIP_ER_CRC:
            return "校验和不符";
        case ZIP_ER_COMPRESSED_DATA:
        case ZIP_ER_ZLIB:
            return "压缩数据无效";
        case ZIP_ER_INCONS:
        case ZIP_ER_NOZIP:
            return "不是完好的 zip 压缩包";
        case ZIP_ER_EOF:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
            return "数据不完整";
        case ZIP_ER_MEMORY:
            return "内存不足";
        case ZIP_ER_COMPNOTSUPP:
        case ZIP_ER_ENCRNOTSUPP:
            return "不支持的压缩或加密方式";
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
            return "已加密";
        default:
            return "libzip 错误 " + std::to_string(zip_error_code_zip(error));
    }
}

// The fixed sizes of the zip records read below, and their signatures.
constexpr std::uint64_t kEndRecordSize = 22;
constexpr std::uint64_t kZip64LocatorSize = 20;
constexpr std::uint64_t kZip64EndRecordSize = 56;
constexpr std::uint64_t kDirectoryEntrySize = 46;
constexpr std::string_view kEndRecordMagic("PK\5\6", 4);
constexpr std::string_view kZip64LocatorMagic("PK\6\7", 4);
constexpr std::string_view kZip64EndRecordMagic("PK\6\6", 4);
constexpr std::string_view kDirectoryEntryMagic("PK\1\2", 4);
// libzip looks for end records this far from the archive's end: a record,
// up to 65,535 bytes of archive comment after it, a ZIP64 locator before it.
constexpr std::uint64_t kEndSearch = kEndRecordSize + 0xFFFF + kZip64LocatorSize;

// The little-endian number of `width` bytes at `at`, which the caller has
// checked lies inside `bytes`.
std::uint64_t number_at(std::string_view bytes, std::uint64_t at, int width) {
    std::uint64_t n = 0;
    for (int i = width - 1; i >= 0; --i)
        n = n << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::uint64_t>(i)]);
    return n;
}

bool magic_at(std::string_view bytes, std::uint64_t at, std::string_view magic) {
    return at <= bytes.size() && bytes.size() - at >= magic.size() &&
           bytes.substr(at, magic.size()) == magic;
}

// What an end record says of its central directory. Offsets count from the
// archive's first byte, as libzip takes them for an archive in memory.
struct Directory {
    std::uint64_t entries = 0;  // as claimed
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// The directory of the end record at `at` as libzip reads it: from the ZIP64
// end record when a locator comes just before; nullopt when libzip would pass
// the record by without reading a directory.
std::optional<Directory> directory_of(std::string_view bytes, std::uint64_t at) {
    std::uint64_t limit = at;  // the directory must end before this
    Directory d;
    if (at >= kZip64LocatorSize && magic_at(bytes, at - kZip64LocatorSize, kZip64LocatorMagic)) {
        const std::uint64_t locator = at - kZip64LocatorSize;
        const std::uint64_t record = number_at(bytes, locator + 8, 8);
        if (record > locator || locator - record < kZip64EndRecordSize ||
            !magic_at(bytes, record, kZip64EndRecordMagic))
            return std::nullopt;
        // Entries on this disk and in all: libzip wants both the same, but
        // the larger is the one that could cost.
        d.entries = std::max(number_at(bytes, record + 24, 8), number_at(bytes, record + 32, 8));
        d.size = number_at(bytes, record + 40, 8);
        d.offset = number_at(bytes, record + 48, 8);
        limit = record;
    } else {
        d.entries = std::max(number_at(bytes, at + 8, 2), number_at(bytes, at + 10, 2));
        d.size = number_at(bytes, at + 12, 4);
        d.offset = number_at(bytes, at + 16, 4);
    }
    if (d.offset > limit || d.size > limit - d.offset) return std::nullopt;
    return d;
}

// The entries `d` holds, walked up to `most`: libzip goes on reading past the
// claimed count while the directory holds more, as writers that avoid ZIP64
// store the count's low 16 bits only.
std::uint64_t entries_in(std::string_view bytes, const Directory& d, std::uint64_t most) {
    const std::uint64_t end = d.offset + d.size;
    std::uint64_t at = d.offset;
    std::uint64_t n = 0;
    while (n < most && at <= end && end - at >= kDirectoryEntrySize &&
           magic_at(bytes, at, kDirectoryEntryMagic)) {
        at += kDirectoryEntrySize + number_at(bytes, at + 28, 2) + number_at(bytes, at + 30, 2) +
              number_at(bytes, at + 32, 2);
        ++n;
    }
    return n;
}

// The most entries libzip could read from any end record it would try, up
// to just past the cap: libzip tries every record it finds, and holds each
// directory whole before it says how many entries there are.
std::uint64_t entries_libzip_would_read(std::string_view bytes) {
    if (bytes.size() < kEndRecordSize) return 0;
    constexpr auto kPastCap = static_cast<std::uint64_t>(kMaxArchiveEntries) + 1;
    const std::uint64_t first = bytes.size() > kEndSearch ? bytes.size() - kEndSearch : 0;
    std::uint64_t most = 0;
    for (std::size_t at = bytes.find(kEndRecordMagic, first);
         at != std::string_view::npos && at + kEndRecordSize <= bytes.size();
         at = bytes.find(kEndRecordMagic, at + 1)) {
        const std::optional<Directory> d = directory_of(bytes, at);
        if (!d) continue;
        most = std::max({most, d->entries, entries_in(bytes, *d, kPastCap)});
        if (most >= kPastCap) break;
    }
    return most;
}

std::string too_many_entries() {
    return "压缩包里的条目超过 " + std::to_string(kMaxArchiveEntries) + " 个";
}

std::string too_large() {
    return "解压后超过 " + std::to_string(kMaxUnpackedArchive >> 20) + " MiB";
}

struct ParserDeleter {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

// expat's callbacks, which keep the nesting count and stop passing anything
// on once the handler has halted: expat may still report what it holds.
struct XmlCallbacks {
    static XmlHandler& of(void* user_data) { return *static_cast<XmlHandler*>(user_data); }

    static void start(void* user_data, const XML_Char* name, const XML_Char** attributes) {
        XmlHandler& h = of(user_data);
        if (h.halted_) return;
        if (++h.depth_ > kMaxXmlNesting) {
            h.fault_ = ArchiveFault::kTooDeep;
            h.halt(FileError::kNotASpreadsheet,
                   "元素嵌套超过 " + std::to_string(kMaxXmlNesting) + " 层");
            return;
        }
        h.start(local_name(name), attributes);
    }

    static void end(void* user_data, const XML_Char* name) {
        XmlHandler& h = of(user_data);
        if (h.halted_) return;
        --h.depth_;
        h.end(local_name(name));
    }

    static void text(void* user_data, const XML_Char* s, int length) {
        XmlHandler& h = of(user_data);
        if (!h.halted_) h.text(std::string_view(s, static_cast<std::size_t>(length)));
    }

    // No part of a workbook or Word document declares a document type;
    // refusing one rules out entity expansion altogether.
    static void doctype(void* user_data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        XmlHandler& h = of(user_data);
        h.fault_ = ArchiveFault::kDocumentType;
        h.halt(FileError::kNotASpreadsheet, "含文档类型声明（DOCTYPE）");
    }
};

void XmlHandler::halt(FileError error, std::string detail) {
    if (halted_) return;
    halted_ = true;
    error_ = error;
    detail_ = std::move(detail);
    XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

std::int64_t XmlHandler::offset() const {
    return XML_GetCurrentByteIndex(static_cast<XML_Parser>(parser_));
}

int XmlHandler::event_size() const {
    return XML_GetCurrentByteCount(static_cast<XML_Parser>(parser_));
}

std::string_view local_name(const char* qualified) {
    const std::string_view name(qualified);
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

const char* attribute(const char** attributes, std::string_view name, bool prefixed) {
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
        const bool has_prefix = std::strchr(a[0], ':') != nullptr;
        if (has_prefix == prefixed && local_name(a[0]) == name) return a[1];
    }
    return nullptr;
}

CompoundFile compound_file_kind(std::string_view bytes) {
    if (!bytes.starts_with(kCompoundFileMagic)) return CompoundFile::kNone;
    return bytes.find(kEncryptedPackageName) != std::string_view::npos
               ? CompoundFile::kEncryptedPackage
               : CompoundFile::kOlderFormat;
}

XmlArchive::XmlArchive(std::string_view bytes, ArchiveUse use) {
    // libzip takes no bytes at all for an archive without entries.
    if (bytes.empty()) {
        fail(ArchiveFault::kEmpty, FileError::kNotASpreadsheet, "空文件");
        return;
    }
    // Counted before libzip opens the archive: it reads and holds the whole
    // central directory first, so its own count comes only after that cost.
    if (entries_libzip_would_read(bytes) > static_cast<std::uint64_t>(kMaxArchiveEntries)) {
        fail(ArchiveFault::kTooManyEntries, FileError::kTooLarge, too_many_entries());
        return;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = nullptr;
    if (use == ArchiveUse::kRead) {
        source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    } else {
        // libzip gets a copy of its own, from malloc, to free when it will:
        // once the rewritten archive is written into the source, the bytes
        // before the changed entry may live on in a clone of the buffer that
        // frees them itself (libzip 1.7 does so when the changed part is the
        // last entry), so a caller's buffer handed over would be freed by the
        // wrong allocator and then again by its owner.
        void* owned = std::malloc(bytes.size());
        if (owned == nullptr) {
            zip_error_fini(&error);
            fail(ArchiveFault::kOutOfMemory, FileError::kUnreadable, "内存不足");
            return;
        }
        std::memcpy(owned, bytes.data(), bytes.size());
        source = zip_source_buffer_create(owned, bytes.size(), 1, &error);
        if (source == nullptr) {
            std::free(owned);
        } else {
            // Kept past zip_close(), which writes the rewritten archive into it.
            zip_source_keep(source);
            source_ = source;
        }
    }
    if (source != nullptr) {
        zip_ = zip_open_from_source(source, use == ArchiveUse::kRead ? ZIP_RDONLY : 0, &error);
        // An archive that did not open took no hold of the source.
        if (zip_ == nullptr) zip_source_free(source);
    }
    zip_error_fini(&error);
    if (zip_ == nullptr) {
        // libzip's own words ("Not a zip archive") say less than this.
        fail(ArchiveFault::kNotAnArchive, FileError::kNotASpreadsheet, {});
        return;
    }
    if (zip_get_num_entries(zip_, 0) > kMaxArchiveEntries)
        fail(ArchiveFault::kTooManyEntries, FileError::kTooLarge, too_many_entries());
}

XmlArchive::~XmlArchive() {
    if (zip_ != nullptr) zip_discard(zip_);
    if (source_ != nullptr) zip_source_free(source_);
}

bool XmlArchive::fail(ArchiveFault fault, FileError error, std::string detail) {
    if (error_ == FileError::kNone) {
        fault_ = fault;
        error_ = error;
        detail_ = std::move(detail);
    }
    return false;
}

bool XmlArchive::has(const std::string& name) const {
    return zip_ != nullptr && zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

bool XmlArchive::fail_part(const std::string& name, ArchiveFault fault, FileError error,
                           std::string detail) {
    if (error_ == FileError::kNone) failed_part_ = name;
    return fail(fault, error, std::move(detail));
}

zip_file_t* XmlArchive::open_part(const std::string& name, std::uint64_t* claimed) {
    if (failed()) return nullptr;
    const zip_int64_t index = zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) {
        fail_part(name, ArchiveFault::kMissingPart, FileError::kNotASpreadsheet, "缺少 " + name);
        return nullptr;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        fail_part(name, ArchiveFault::kDamaged, FileError::kNotASpreadsheet, name + " 已损坏");
        return nullptr;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        fail_part(name, ArchiveFault::kEncrypted, FileError::kNotASpreadsheet, "已加密");
        return nullptr;
    }
    // The header's claim is only a shortcut: the count while unpacking is what holds.
    if ((st.valid & ZIP_STAT_SIZE) &&
        st.size > static_cast<zip_uint64_t>(kMaxUnpackedArchive - unpacked_)) {
        fail_part(name, ArchiveFault::kTooLarge, FileError::kTooLarge, too_large());
        return nullptr;
    }
    if (claimed != nullptr) *claimed = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    zip_file_t* file = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        zip_error_t* error = zip_get_error(zip_);
        if (zip_error_code_zip(error) == ZIP_ER_NOPASSWD) {
            fail_part(name, ArchiveFault::kEncrypted, FileError::kNotASpreadsheet, "已加密");
        } else {
            fail_part(name, ArchiveFault::kDamaged, FileError::kNotASpreadsheet,
                      name + " 已损坏：" + zip_message(error));
        }
    }
    return file;
}

bool XmlArchive::read(const std::string& name, std::string& out) {
    out.clear();
    std::uint64_t claimed = 0;
    const std::unique_ptr<zip_file_t, FileCloser> file(open_part(name, &claimed));
    if (!file) return false;
    // Room for what the header claims (the cap bounds it, and pages a false
    // claim never fills are never touched): a large part is not grown by
    // doubling to twice its size.
    out.reserve(static_cast<std::size_t>(claimed) + kChunk);
    for (;;) {
        const std::size_t used = out.size();
        out.resize(used + kChunk);
        const zip_int64_t n = zip_fread(file.get(), out.data() + used, kChunk);
        if (n < 0) {
            out.clear();
            return fail_part(name, ArchiveFault::kDamaged, FileError::kNotASpreadsheet,
                             name + " 已损坏：" + zip_message(zip_file_get_error(file.get())));
        }
        out.resize(used + static_cast<std::size_t>(n));
        unpacked_ += n;
        if (unpacked_ > kMaxUnpackedArchive) {
            out.clear();
            return fail_part(name, ArchiveFault::kTooLarge, FileError::kTooLarge, too_large());
        }
        if (n == 0) break;
    }
    return true;
}

bool XmlArchive::rewrite(const std::vector<NewPart>& parts, std::string& out) {
    out.clear();
    if (failed()) return false;
    const auto cannot = [&](std::string why) {
        return fail(ArchiveFault::kCannotRebuild, FileError::kUnreadable, std::move(why));
    };
    if (source_ == nullptr) return cannot("只以读取方式打开");
    for (const NewPart& p : parts) {
        const zip_int64_t index = zip_name_locate(zip_, p.name.c_str(), ZIP_FL_NOCASE);
        if (index < 0 && !p.may_add)
            return fail_part(p.name, ArchiveFault::kMissingPart, FileError::kNotASpreadsheet,
                             "缺少 " + p.name);
        zip_source_t* part = zip_source_buffer(zip_, p.content.data(), p.content.size(), 0);
        // The part goes in as a new entry under the same name, not as a
        // replacement: libzip keeps a replaced entry's own compression level
        // whatever is asked, and the fastest deflate saves seconds on a sheet
        // of 100,000 annotated rows, which unpacks to tens of megabytes.
        zip_int64_t added = -1;
        if (part != nullptr &&
            (index < 0 || zip_delete(zip_, static_cast<zip_uint64_t>(index)) == 0))
            added = zip_file_add(zip_, p.name.c_str(), part, ZIP_FL_ENC_UTF_8);
        if (added < 0) {
            if (part != nullptr) zip_source_free(part);
            return cannot(zip_message(zip_get_error(zip_)));
        }
        if (zip_set_file_compression(zip_, static_cast<zip_uint64_t>(added), ZIP_CM_DEFLATE, 1) !=
            0)
            return cannot(zip_message(zip_get_error(zip_)));
    }
    if (zip_close(zip_) != 0) return cannot(zip_message(zip_get_error(zip_)));
    zip_ = nullptr;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(source_, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        zip_source_open(source_) != 0)
        return cannot({});
    out.resize(static_cast<std::size_t>(st.size));
    std::size_t done = 0;
    while (done < out.size()) {
        const zip_int64_t n = zip_source_read(source_, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    zip_source_close(source_);
    if (done != out.size()) {
        out.clear();
        return cannot({});
    }
    return true;
}

bool XmlArchive::parse(const std::string& name, XmlHandler& handler) {
    const std::unique_ptr<zip_file_t, FileCloser> file(open_part(name));
    if (!file) return false;
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser) return fail(ArchiveFault::kOutOfMemory, FileError::kUnreadable, "内存不足");
    XML_Parser p = parser.get();
    handler.parser_ = p;
    handler.depth_ = 0;
    XML_SetUserData(p, &handler);
    XML_SetElementHandler(p, XmlCallbacks::start, XmlCallbacks::end);
    XML_SetCharacterDataHandler(p, XmlCallbacks::text);
    XML_SetStartDoctypeDeclHandler(p, XmlCallbacks::doctype);

    for (;;) {
        void* buffer = XML_GetBuffer(p, kChunk);
        if (buffer == nullptr)
            return fail(ArchiveFault::kOutOfMemory, FileError::kUnreadable, "内存不足");
        const zip_int64_t n = zip_fread(file.get(), buffer, kChunk);
        if (n < 0) {
            return fail_part(name, ArchiveFault::kDamaged, FileError::kNotASpreadsheet,
                             name + " 已损坏：" + zip_message(zip_file_get_error(file.get())));
        }
        unpacked_ += n;
        if (unpacked_ > kMaxUnpackedArchive)
            return fail_part(name, ArchiveFault::kTooLarge, FileError::kTooLarge, too_large());
        if (XML_ParseBuffer(p, static_cast<int>(n), n == 0) == XML_STATUS_ERROR) {
            if (handler.halted_) break;
            return fail_part(name, ArchiveFault::kDamaged, FileError::kNotASpreadsheet,
                             name + " 已损坏：第 " + std::to_string(XML_GetCurrentLineNumber(p)) +
                                 " 行 XML 格式有误");
        }
        if (n == 0) break;
    }
    if (handler.error() != FileError::kNone)
        return fail_part(name, handler.fault_, handler.error(), handler.detail());
    return true;
}

}  // namespace stdcheck
