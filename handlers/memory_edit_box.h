// An edit box held in memory, for tests and benchmarks that drive the
// handlers without a window.
#pragma once

#include <utility>

#include "handlers/controls.h"

namespace stdcheck {

class MemoryEditBox final : public EditBox {
  public:
    explicit MemoryEditBox(Text initial = {}) : text_(std::move(initial)) {}
    Text text() const override { return text_; }
    void set_text(const Text& t) override { text_ = t; }
    void append(const Text& t) override { text_ += t; }

  private:
    Text text_;
};

}  // namespace stdcheck
