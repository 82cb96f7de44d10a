// The program's folder and whole-file reading.
#pragma once

#include <cstdint>

#include "text/text.h"

namespace stdcheck {

// The folder of the running program file, without a trailing separator; ""
// when it cannot be told.
text::Text run_directory();

// Files above this many bytes are not read.
constexpr std::int64_t kMaxReadFile = std::int64_t{256} << 20;

// The whole file at a GBK path; empty for an empty path, a file that cannot be
// read, an empty file, or one above kMaxReadFile.
text::Bytes read_file(const text::Text& path);

}  // namespace stdcheck
