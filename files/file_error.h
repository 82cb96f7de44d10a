// What went wrong with a file the tool reads or writes: one kind for every
// reader and writer, with the detail that makes it one line for the user.
#pragma once

#include <string>

namespace stdcheck {

enum class FileError {
    kNone,
    kUnreadable,       // cannot be opened or read; detail: the system's reason
    kIsDirectory,      // a folder was given
    kTooLarge,         // over kMaxReadFile bytes, or an archive past one of its caps
    kNotASpreadsheet,  // .xlsx or .xls that is damaged, truncated, encrypted or has no sheet
    kTooManyNumbers,   // more than kMaxListNumbers standard numbers recognized
    kTooManyEntries,   // more lines, cells or passages than a reader keeps; detail: which
    kBadCsv,           // a quoted field that never closes
    kNotText,          // a text list or table holding zero bytes: binary data
    kNoSuchSheet,      // a sheet asked for by name is not in the workbook; detail: the sheets
    kSaveAs,           // a kind read only once saved as another; detail: that extension
};

}  // namespace stdcheck
