// Gathers one passage's UTF-8 text at a time, however it arrives in pieces,
// and files it in a Read as GBK with its whitespace made single spaces and
// its length held to the caps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "documents/documents.h"

namespace documents {

class PassageBuilder {
  public:
    explicit PassageBuilder(Read& read) : read_(read) {}

    void add(std::string_view utf8);
    // A word break that is not in the text: between table cells, at a tab.
    void add_space();
    // Files what was added as one passage at `place` unless it is blank;
    // true when it filed one.
    bool finish(std::string place);
    // Drops what was added since the last finish().
    void discard();
    bool blank() const { return utf8_.empty(); }
    // The passage is at its cap: whatever else is added to it is dropped.
    bool saturated() const { return cut_; }
    // The document's text went past kMaxDocumentText: the Read holds the error.
    bool full() const { return full_; }

    // From now on, each passage filed gets in `origins` (one entry a passage,
    // in the Read's order) the origin of each byte of its GBK text: the run
    // set_run() held when its character was added, and where set_source()
    // said it came from; none for a space put in.
    void track_origins(std::vector<std::vector<DocxOrigin>>* origins) { origins_ = origins; }
    void set_run(int run) { origin_.run = run; }
    // What add() is given next stands at `at` in the part: byte for byte when
    // `literal`, else all of it there (a reference, an element); -1: nowhere.
    void set_source(std::int64_t at, bool literal) {
        origin_.at = static_cast<std::int32_t>(at);
        literal_ = literal;
    }

  private:
    void file_origins(const text::Text& gbk);

    Read& read_;
    std::vector<std::vector<DocxOrigin>>* origins_ = nullptr;
    DocxOrigin origin_;
    bool literal_ = false;
    std::vector<DocxOrigin> utf8_origins_;  // one a byte of utf8_, while tracked
    std::string utf8_;
    bool space_pending_ = false;
    bool cut_ = false;
    bool full_ = false;
    std::size_t total_ = 0;
};

// Adds `raw`, in GBK when `gbk` and else in UTF-8, converting no more of it
// than the passage can still take.
void add_encoded(PassageBuilder& builder, std::string_view raw, bool gbk);

// Empties the passages and states the reason, so a failure never passes on
// half a document.
Read& fail(Read& read, std::string clause);

// Ends a read that found no words at all with the clause that says so.
Read& require_text(Read& read);

}  // namespace documents
