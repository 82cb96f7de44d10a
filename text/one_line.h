// A message kept on one line whatever a path, a sheet's name or a file's text
// holds: C0 controls and DEL written as \xNN. Not a terminal's escaping (the
// command line adds its own); this only keeps one line one line.
#pragma once

#include <string>
#include <string_view>

namespace text {

std::string one_line(std::string_view s);

}  // namespace text
