// One stream of an OLE compound file in memory, the container of the older
// Office formats (.xls, .doc): found by name in the directory and gathered
// along its sector chain, every sector checked to lie in the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stdcheck {

// The stream named `name` (ASCII, matched without regard to case) in the
// compound file `bytes`, whole; nullopt when `bytes` is no compound file, is
// damaged where the stream's way leads, or holds no such stream.
std::optional<std::string> compound_file_stream(std::string_view bytes, std::string_view name);

}  // namespace stdcheck
