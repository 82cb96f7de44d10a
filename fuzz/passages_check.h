// What every document read must hold, whatever its bytes: a failure holds no
// passages and says why in one line; a success holds passages that are not
// blank, fit the cap and say where they stood.
#pragma once

#include <string>

#include "documents/documents.h"
#include "documents/limits.h"
#include "fuzz/check.h"

inline void check_read(const documents::Read& read) {
    if (!read.ok()) {
        FUZZ_CHECK(read.passages.empty());
        FUZZ_CHECK(read.error.find('\n') == std::string::npos);
        return;
    }
    FUZZ_CHECK(!read.passages.empty());
    for (const documents::Passage& p : read.passages) {
        FUZZ_CHECK(!p.text.empty() && p.text.size() <= documents::kMaxPassage);
        FUZZ_CHECK(p.text.front() != ' ' && p.text.back() != ' ');
        FUZZ_CHECK(p.text.find('\0') == std::string::npos);
        FUZZ_CHECK(!p.place.empty());
    }
}
