// A file's kind as its name tells it: the extension, compared without case.
#pragma once

#include <string>
#include <string_view>

namespace stdcheck {

// The extension of the path's last name, lowered, without its dot: "xlsx" for
// "/a/Register.XLSX"; "" when that name has no dot.
std::string lowered_extension(std::string_view path);

}  // namespace stdcheck
