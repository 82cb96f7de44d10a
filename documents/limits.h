// The caps that keep a hostile or broken document from costing unbounded
// memory or time.
#pragma once

#include <cstddef>

namespace documents {

// One passage's GBK bytes; the rest of a longer one is dropped and counted.
constexpr std::size_t kMaxPassage = 64 << 10;
// All passages' GBK bytes together: a small compressed file can unpack to far
// more text than any design document holds.
constexpr std::size_t kMaxDocumentText = std::size_t{64} << 20;

}  // namespace documents
