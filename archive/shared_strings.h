// A workbook's string items as the sheets refer to them: the shared strings
// part read whole, and the text of one item (<si>, or a cell's <is>) with its
// rich-text runs joined and phonetic guides left out. The list reader and the
// write-back both read the texts here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/xml_archive.h"

namespace stdcheck {

// Spreadsheet text escapes a character XML cannot carry as _xHHHH_.
std::string unescape_ooxml(std::string s);

// Collects the text of <t> elements inside a string item (<si> or a cell's
// <is>), joining rich-text runs and leaving out phonetic guides (<rPh>).
class StringItem {
  public:
    explicit StringItem(std::size_t max_size) : max_size_(max_size) {}
    void start(std::string_view name) {
        if (name == "rPh") ++phonetic_depth_;
        if (name == "t") in_t_ = true;
    }
    void end(std::string_view name) {
        if (name == "rPh" && phonetic_depth_ > 0) --phonetic_depth_;
        if (name == "t") in_t_ = false;
    }
    void text(std::string_view s) {
        if (!in_t_ || phonetic_depth_ > 0 || too_long_) return;
        if (value_.size() + s.size() > max_size_) {
            too_long_ = true;
            value_.clear();
            value_.shrink_to_fit();
            return;
        }
        value_.append(s);
    }
    // The item was longer than the most it may hold: take() gives "".
    bool too_long() const { return too_long_; }
    std::string take() {
        std::string v = unescape_ooxml(std::move(value_));
        value_.clear();
        in_t_ = false;
        too_long_ = false;
        phonetic_depth_ = 0;
        return v;
    }

  private:
    std::size_t max_size_;
    std::string value_;
    bool too_long_ = false;
    bool in_t_ = false;
    int phonetic_depth_ = 0;
};

// The shared strings, kept end to end in one block with their end offsets,
// so a part of many short strings costs little more than its text.
class SharedStringsHandler final : public XmlHandler {
  public:
    // `max_item`: the longest text an item may have; longer ones read as "".
    explicit SharedStringsHandler(std::size_t max_item) : item_(max_item) {}
    void start(std::string_view name, const char**) override {
        if (name == "si") {
            in_item_ = true;
        } else if (in_item_) {
            item_.start(name);
        }
    }
    void end(std::string_view name) override {
        if (name == "si" && in_item_) {
            in_item_ = false;
            if (item_.too_long()) too_long_.push_back(static_cast<std::uint32_t>(ends_.size()));
            blob_ += item_.take();
            ends_.push_back(static_cast<std::uint32_t>(blob_.size()));
        } else if (in_item_) {
            item_.end(name);
        }
    }
    void text(std::string_view s) override {
        if (in_item_) item_.text(s);
    }

    std::size_t count() const { return ends_.size(); }
    bool too_long(std::size_t i) const {
        return std::binary_search(too_long_.begin(), too_long_.end(), i);
    }
    std::string_view at(std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(blob_).substr(begin, ends_[i] - begin);
    }

  private:
    std::string blob_;
    std::vector<std::uint32_t> ends_;
    std::vector<std::uint32_t> too_long_;  // items past the longest, in order
    StringItem item_;
    bool in_item_ = false;
};

}  // namespace stdcheck
