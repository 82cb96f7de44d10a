// Puts a file in place whole or not at all: the bytes go to a temporary file
// beside the target, reach the disk and are renamed over it.
#pragma once

#include <string>
#include <string_view>

namespace annotate {

// "" on success, else one line naming the path and the reason; the target is
// then as it was and no temporary file is left.
std::string write_file_whole(const std::string& path, std::string_view bytes);

}  // namespace annotate
