// Reading a list of standard numbers from the files people keep, whatever
// their kind: the reader follows the file's extension.
#pragma once

#include <string>

#include "lists/list_read.h"

namespace stdcheck {

// Reads the file at `path` (UTF-8, as the file system has it) once, as a
// stream, so FIFOs and process substitutions work; "-" is standard input. The
// kind follows the extension, case-insensitively: .csv, .tsv, .xlsx; anything
// else, and standard input, is a text list. An empty file is an empty list.
ListRead read_list_file(const std::string& path);

}  // namespace stdcheck
