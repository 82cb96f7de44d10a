// Standard output written and checked through to its close, like any other
// output file: a full disk, /dev/full or a closed pipe is a failure the
// command reports, never a silent success with the text cut short.
#pragma once

#include <string>
#include <string_view>

namespace stdcheck {

// Writes all of `bytes` to standard output. "" on success, else the one-line
// reason ("cannot write standard output: No space left on device").
std::string write_standard_output(std::string_view bytes);

// What a close of standard output reports (a network file system says a
// failed write only there), standard output itself staying open. "" or why.
std::string close_standard_output();

}  // namespace stdcheck
