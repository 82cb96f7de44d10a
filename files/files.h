// The program's folder and whole-file reading.
#pragma once

#include <cstdint>
#include <filesystem>

#include "text/text.h"

namespace stdcheck {

// The folder of the running program file, without a trailing separator, as
// the file system names it; "" when it cannot be told.
std::filesystem::path run_directory();

// Whether the two paths name one and the same file, as the file system
// tells it: links, "..", other spellings and hard links all come to one file.
// False when either does not exist (a file yet to be written is no other).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// Files above this many bytes are not read.
constexpr std::int64_t kMaxReadFile = std::int64_t{256} << 20;

// The whole file at a GBK path; empty for an empty path, a file that cannot be
// read, an empty file, or one above kMaxReadFile.
text::Bytes read_file(const text::Text& path);

}  // namespace stdcheck
