// Gathers one passage's UTF-8 text at a time, however it arrives in pieces,
// and files it in a Read as GBK with its whitespace made single spaces and
// its length held to the caps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

  private:
    Read& read_;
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
