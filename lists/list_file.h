// Reading a list of standard numbers from the files people keep, whatever
// their kind: the reader follows the file's extension.
#pragma once

#include <string>
#include <vector>

#include "lists/list_read.h"

namespace stdcheck {

// Reads the file at `path` (UTF-8, as the file system has it) once, as a
// stream, so FIFOs and process substitutions work; "-" is standard input. The
// kind follows the extension, case-insensitively: .csv, .tsv, .xlsx, .xls
// (the first worksheet; an .xls that holds an .xlsx or text is read as that);
// .docx, .pdf, .html and .htm are design documents, a passage per entry (see
// ListRead::document); .et, .wps and .doc are refused with FileError::kSaveAs,
// the kind to save them as in the detail; anything else, and standard input,
// is a text list. An empty file is an empty list.
// `bytes`, when given, receives the file's bytes as read, so a table can be
// written back from the very bytes its list came from.
// `sheets`: a workbook's sheets to read by name (see read_xlsx_list); other
// lists have none.
ListRead read_list_file(const std::string& path, std::string* bytes = nullptr,
                        const std::vector<std::string>& sheets = {});

// Whether the file's extension names a table a register can be written back
// to: .xlsx, .csv or .tsv (not standard input).
bool is_table_file(const std::string& path);

// Whether a list read from `path` can be handed back with its results: such
// a table, or a Word document (.docx), which gets comments.
bool can_write_back(const std::string& path);

// The extension (lower case, no dot) of the file a list read from `path` is
// handed back as: its own for what can_write_back takes; "xlsx" for an
// older workbook (.xls), handed back as an .xlsx copy; "" for any other.
std::string write_back_extension(const std::string& path);

}  // namespace stdcheck
