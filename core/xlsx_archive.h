// A workbook's archive read from memory, with each XML part streamed through
// expat as it unpacks, so no part is held whole and the unpacked total can be
// capped while it is unpacked rather than trusted from the archive's headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/list_file.h"

struct zip;

namespace core {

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
    void halt(ListError error = ListError::kNone, std::string detail = {});
    ListError error() const { return error_; }
    const std::string& detail() const { return detail_; }

  private:
    friend class XlsxArchive;
    void* parser_ = nullptr;
    bool halted_ = false;
    ListError error_ = ListError::kNone;
    std::string detail_;
};

// The local name of an attribute or element: after its prefix, if any.
std::string_view local_name(const char* qualified);
// The value of the attribute with that local name; `prefixed` asks for one
// written with a namespace prefix (as r:id is). nullptr when absent.
const char* attribute(const char** attributes, std::string_view name, bool prefixed = false);

class XlsxArchive {
  public:
    // Opens the archive held in `bytes`, which must outlive this object;
    // failed() then tells whether it could be.
    explicit XlsxArchive(std::string_view bytes);
    ~XlsxArchive();
    XlsxArchive(const XlsxArchive&) = delete;
    XlsxArchive& operator=(const XlsxArchive&) = delete;

    bool failed() const { return error_ != ListError::kNone; }
    ListError error() const { return error_; }
    const std::string& detail() const { return detail_; }

    bool has(const std::string& name) const;
    // Streams the part `name` into `handler`. False when the archive failed
    // now or before (see error()); a part that is absent is a failure.
    bool parse(const std::string& name, XmlHandler& handler);

  private:
    bool fail(ListError error, std::string detail);

    ::zip* zip_ = nullptr;
    std::int64_t unpacked_ = 0;
    ListError error_ = ListError::kNone;
    std::string detail_;
};

}  // namespace core
