// An Office Open XML archive (a workbook, a Word document) read from memory, with each XML part
// streamed through expat as it unpacks, so no part is held whole and the unpacked total can be
// capped while it is unpacked rather than trusted from the archive's headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_error.h"

struct zip;

namespace stdcheck {

// An archive may unpack to at most this many bytes, counted while unpacking.
constexpr std::int64_t kMaxUnpackedArchive = std::int64_t{256} << 20;
// An archive with more entries than this is refused before any is read.
constexpr std::int64_t kMaxArchiveEntries = 10'000;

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

  private:
    friend class XmlArchive;
    void* parser_ = nullptr;
    bool halted_ = false;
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
    // Opens the archive held in `bytes`, which must outlive this object;
    // failed() then tells whether it could be.
    explicit XmlArchive(std::string_view bytes);
    ~XmlArchive();
    XmlArchive(const XmlArchive&) = delete;
    XmlArchive& operator=(const XmlArchive&) = delete;

    bool failed() const { return error_ != FileError::kNone; }
    FileError error() const { return error_; }
    const std::string& detail() const { return detail_; }

    bool has(const std::string& name) const;
    // Streams the part `name` into `handler`. False when the archive failed
    // now or before (see error()); a part that is absent is a failure.
    bool parse(const std::string& name, XmlHandler& handler);

  private:
    bool fail(FileError error, std::string detail);

    ::zip* zip_ = nullptr;
    std::int64_t unpacked_ = 0;
    FileError error_ = FileError::kNone;
    std::string detail_;
};

}  // namespace stdcheck
