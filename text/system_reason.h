// What a system call's error number means, in the words every message uses:
// the C library's own texts are English whatever the user reads.
#pragma once

#include <string>

namespace text {

// "没有这个文件或文件夹" for ENOENT; an error without words of its own is
// named by its number.
std::string system_reason(int error);

}  // namespace text
