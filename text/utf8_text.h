// Text in UTF-8 (a place in a register, a sheet's name): a type of its own, so
// it is never taken for the GBK Text beside it, nor the other way round.
#pragma once

#include <string>
#include <utility>

namespace text {

class Utf8Text {
  public:
    Utf8Text() = default;
    explicit Utf8Text(std::string utf8) : utf8_(std::move(utf8)) {}

    const std::string& str() const { return utf8_; }
    bool empty() const { return utf8_.empty(); }

    friend bool operator==(const Utf8Text&, const Utf8Text&) = default;

  private:
    std::string utf8_;
};

}  // namespace text
