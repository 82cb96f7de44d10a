// What every list read must hold, whatever the bytes: a failure holds no
// entries and says why in one line; a read keeps its caps, each entry has a
// place, and each note is one line naming one.
#pragma once

#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "lists/list_read.h"

inline void check_list(const stdcheck::ListRead& read, const std::string& path) {
    if (!read.ok()) {
        FUZZ_CHECK(read.entries.empty());
        const std::string line = stdcheck::describe(read, path);
        FUZZ_CHECK(!line.empty() && line.find('\n') == std::string::npos);
        return;
    }
    FUZZ_CHECK(read.entries.size() <= stdcheck::kMaxListEntries);
    for (const stdcheck::ListEntry& e : read.entries) {
        FUZZ_CHECK(e.text.size() <= stdcheck::kMaxListField);
        FUZZ_CHECK(e.text.find('\0') == std::string::npos);
        FUZZ_CHECK(!e.place.empty());
        FUZZ_CHECK(e.sheet_row >= 1);
    }
    FUZZ_CHECK(read.notes.size() <= stdcheck::kMaxListNotes);
    FUZZ_CHECK(read.notes.size() <= read.too_long + read.mended);
    for (const std::string& note : read.notes)
        FUZZ_CHECK(note.find_first_of("\r\n") == std::string::npos);
}

// `in` repeated until it passes `at_least` bytes: how a small fuzz input
// reaches a field over the cap or nesting past its limit.
inline std::string repeated(std::string_view in, std::size_t at_least) {
    std::string out;
    if (in.empty()) return out;
    out.reserve(at_least + in.size());
    while (out.size() <= at_least)
        out.append(in);
    return out;
}
