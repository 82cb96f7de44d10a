#include "annotate/workbook_archive.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace annotate {
namespace {

constexpr std::size_t kChunk = 64 << 10;
// An OLE compound file: what Excel writes for a password-protected workbook
// (the zip inside is encrypted) and for the older .xls format.
constexpr std::string_view kCompoundFileMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// The stream an encrypted workbook keeps its package in, as its UTF-16 name.
constexpr std::string_view kEncryptedPackageName =
    std::string_view("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);

struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

std::string too_large() {
    return "the workbook unpacks to more than " + std::to_string(kMaxUnpacked >> 20) + " MiB";
}

}  // namespace

WorkbookArchive::WorkbookArchive(std::string_view bytes) {
    if (bytes.starts_with(kCompoundFileMagic)) {
        if (bytes.find(kEncryptedPackageName) != std::string_view::npos) {
            fail("the workbook is password-protected: save it without a password first");
        } else {
            fail("an older Excel workbook (.xls): save it as .xlsx first");
        }
        return;
    }
    if (bytes.empty()) {
        fail("not a workbook: the file is empty");
        return;
    }
    // libzip gets a copy of its own, from malloc, to free when it will: once
    // the rewritten archive is written into the source, the bytes before the
    // changed entry may live on in a clone of the buffer that frees them
    // itself (libzip 1.7 does so when the changed part is the last entry), so
    // a caller's buffer handed over would be freed by the wrong allocator and
    // then again by its owner.
    void* owned = std::malloc(bytes.size());
    if (owned == nullptr) {
        fail("out of memory");
        return;
    }
    std::memcpy(owned, bytes.data(), bytes.size());
    zip_error_t error;
    zip_error_init(&error);
    source_ = zip_source_buffer_create(owned, bytes.size(), 1, &error);
    if (source_ == nullptr) std::free(owned);
    if (source_ != nullptr) {
        // Kept past zip_close(), which writes the rewritten archive into it.
        zip_source_keep(source_);
        zip_ = zip_open_from_source(source_, 0, &error);
        // An archive that did not open took no hold of the source: the keep goes.
        if (zip_ == nullptr) zip_source_free(source_);
    }
    zip_error_fini(&error);
    if (zip_ == nullptr) {
        fail("not an .xlsx workbook, or a damaged one");
        return;
    }
    if (zip_get_num_entries(zip_, 0) > kMaxEntries)
        fail("more than " + std::to_string(kMaxEntries) + " entries in the workbook's archive");
}

WorkbookArchive::~WorkbookArchive() {
    if (zip_ != nullptr) zip_discard(zip_);
    if (source_ != nullptr) zip_source_free(source_);
}

bool WorkbookArchive::fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
}

bool WorkbookArchive::has(const std::string& name) const {
    return zip_ != nullptr && zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

bool WorkbookArchive::read(const std::string& name, std::string& out) {
    out.clear();
    if (!error_.empty()) return false;
    const zip_int64_t index = zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return fail("the workbook has no " + name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        return fail("the workbook's " + name + " is damaged");
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return fail("the workbook is encrypted");
    // The header's size is only a shortcut; the count below is what holds.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > static_cast<zip_uint64_t>(kMaxUnpacked - unpacked_))
        return fail(too_large());
    const std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0));
    if (!file) return fail("the workbook's " + name + " is damaged");
    for (;;) {
        const std::size_t used = out.size();
        out.resize(used + kChunk);
        const zip_int64_t n = zip_fread(file.get(), out.data() + used, kChunk);
        if (n < 0) {
            out.clear();
            return fail("the workbook's " + name + " is damaged");
        }
        out.resize(used + static_cast<std::size_t>(n));
        unpacked_ += n;
        if (unpacked_ > kMaxUnpacked) {
            out.clear();
            return fail(too_large());
        }
        if (n == 0) break;
    }
    return true;
}

bool WorkbookArchive::rewrite(const std::string& name, std::string_view content, std::string& out) {
    out.clear();
    if (!error_.empty()) return false;
    const zip_int64_t index = zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return fail("the workbook has no " + name);
    zip_source_t* part = zip_source_buffer(zip_, content.data(), content.size(), 0);
    // The part goes in as a new entry under the same name, not as a
    // replacement: libzip keeps a replaced entry's own compression level
    // whatever is asked, and the fastest deflate saves seconds on a sheet of
    // 100,000 annotated rows, which unpacks to tens of megabytes.
    zip_int64_t added = -1;
    if (part != nullptr && zip_delete(zip_, static_cast<zip_uint64_t>(index)) == 0)
        added = zip_file_add(zip_, name.c_str(), part, ZIP_FL_ENC_UTF_8);
    if (added < 0) {
        if (part != nullptr) zip_source_free(part);
        return fail(std::string("cannot rebuild the workbook: ") + zip_strerror(zip_));
    }
    if (zip_set_file_compression(zip_, static_cast<zip_uint64_t>(added), ZIP_CM_DEFLATE, 1) != 0)
        return fail(std::string("cannot rebuild the workbook: ") + zip_strerror(zip_));
    if (zip_close(zip_) != 0)
        return fail(std::string("cannot rebuild the workbook: ") + zip_strerror(zip_));
    zip_ = nullptr;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(source_, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        zip_source_open(source_) != 0)
        return fail("cannot rebuild the workbook");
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
        return fail("cannot rebuild the workbook");
    }
    return true;
}

}  // namespace annotate
