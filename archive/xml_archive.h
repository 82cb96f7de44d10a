// An Office Open XML archive (a workbook, a Word document) in memory, the one wrapper over
// libzip: each XML part streamed through expat as it unpacks, or a part read whole, with the
// unpacked total capped while it is unpacked rather than trusted from the archive's headers; and
// the archive rewritten with parts replaced or added.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_error.h"

struct zip;
struct zip_source;
struct zip_file;

namespace stdcheck {

// An archive may unpack to at most this many bytes, counted while unpacking.
constexpr std::int64_t kMaxUnpackedArchive = std::int64_t{256} << 20;
// An archive with more entries than this is refused before any is read.
constexpr std::int64_t kMaxArchiveEntries = 10'000;
// Elements open at once in one part: expat holds every open one, so depth is
// memory (about 140 bytes a level), and no workbook or Word body nests deeper.
constexpr int kMaxXmlNesting = 256;

// What stopped an archive, so each reader can say it in its own words.
enum class ArchiveFault {
    kNone,
    kEmpty,           // no bytes at all
    kNotAnArchive,    // not a zip archive libzip can open
    kTooManyEntries,  // past kMaxArchiveEntries
    kMissingPart,     // the part asked for is not in the archive
    kEncrypted,       // the part needs a password
    kDamaged,         // the part's data or XML is broken
    kTooLarge,        // unpacks past kMaxUnpackedArchive
    kDocumentType,    // a DOCTYPE, refused so no entity can expand
    kTooDeep,         // elements nested past kMaxXmlNesting
    kOutOfMemory,
    kHandler,        // the handler halted with an error of its own
    kCannotRebuild,  // rewrite() failed; detail() holds libzip's reason, if any
};

// What Office writes instead of a zip archive: an OLE compound file, holding
// either a password-protected document's encrypted package or an older
// format (.xls, .doc).
enum class CompoundFile { kNone, kEncryptedPackage, kOlderFormat };
CompoundFile compound_file_kind(std::string_view bytes);

enum class ArchiveUse {
    kRead,     // the caller's bytes read where they lie
    kRewrite,  // libzip works on a copy of its own, for rewrite()
};

// Receives one XML part's elements by local name (any namespace prefix
// dropped) and its character data.
class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    // `attributes`: expat's name, value, name, value, ..., nullptr.
    virtual void start(std::string_view name, const char** attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}

    // Ends the part early: `error` kNone when the handler has all it needs.
    void halt(FileError error = FileError::kNone, std::string detail = {});
    FileError error() const { return error_; }
    const std::string& detail() const { return detail_; }

    bool halted() const { return halted_; }

    // Where the event being handled stands in the part: its first byte, and
    // its length in bytes (0 for the end of an element written as <a/>).
    // Only while the part is parsed.
    std::int64_t offset() const;
    int event_size() const;

  private:
    friend class XmlArchive;
    friend struct XmlCallbacks;
    void* parser_ = nullptr;
    bool halted_ = false;
    int depth_ = 0;
    ArchiveFault fault_ = ArchiveFault::kHandler;
    FileError error_ = FileError::kNone;
    std::string detail_;
};

// The local name of an attribute or element: after its prefix, if any.
std::string_view local_name(const char* qualified);
// The value of the attribute with that local name; `prefixed` asks for one
// written with a namespace prefix (as r:id is). nullptr when absent.
const char* attribute(const char** attributes, std::string_view name, bool prefixed = false);

class XmlArchive {
  public:
    // Opens the archive held in `bytes`, which must outlive this object when
    // `use` is kRead; failed() then tells whether it could be.
    explicit XmlArchive(std::string_view bytes, ArchiveUse use = ArchiveUse::kRead);
    ~XmlArchive();
    XmlArchive(const XmlArchive&) = delete;
    XmlArchive& operator=(const XmlArchive&) = delete;

    bool failed() const { return error_ != FileError::kNone; }
    FileError error() const { return error_; }
    ArchiveFault fault() const { return fault_; }
    const std::string& detail() const { return detail_; }

    bool has(const std::string& name) const;
    // Streams the part `name` into `handler`. False when the archive failed
    // now or before (see error()); a part that is absent is a failure.
    bool parse(const std::string& name, XmlHandler& handler);

    // The part `name` unpacked whole into `out`, under the same cap.
    bool read(const std::string& name, std::string& out);

    // One part's new content for rewrite().
    struct NewPart {
        std::string name;
        std::string_view content;
        bool may_add = false;  // a part the archive lacks is added, not a failure
    };
    // The whole archive with each of `parts` holding its content, into `out`;
    // every other entry's packed bytes copied as they are. Only for kRewrite;
    // the archive is of no further use afterwards.
    bool rewrite(const std::vector<NewPart>& parts, std::string& out);
    bool rewrite(const std::string& name, std::string_view content, std::string& out) {
        return rewrite({{name, content}}, out);
    }

    // Bytes unpacked so far, over every part parsed or read.
    std::int64_t unpacked() const { return unpacked_; }

    // The part the failure is about, when it is about one.
    const std::string& failed_part() const { return failed_part_; }

  private:
    bool fail(ArchiveFault fault, FileError error, std::string detail);
    bool fail_part(const std::string& name, ArchiveFault fault, FileError error,
                   std::string detail);
    // The open part `name`, checked against the caps; nullptr after a failure.
    // `claimed`, when given, receives the size the archive's header gives it
    // (within the cap), 0 when it gives none.
    ::zip_file* open_part(const std::string& name, std::uint64_t* claimed = nullptr);

    ::zip_source* source_ = nullptr;  // kRewrite: kept past zip_close(), which writes into it
    ::zip* zip_ = nullptr;
    std::int64_t unpacked_ = 0;
    ArchiveFault fault_ = ArchiveFault::kNone;
    FileError error_ = FileError::kNone;
    std::string detail_;
    std::string failed_part_;
};

}  // namespace stdcheck
