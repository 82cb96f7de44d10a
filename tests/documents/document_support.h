// Test documents made on the spot, and passages compared in readable UTF-8.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "documents/documents.h"
#include "tests/support/run_program.h"
#include "text/codepage.h"

namespace documents_test {

// A passage as text and place, both UTF-8.
using Seen = std::pair<std::string, std::string>;

inline std::vector<Seen> seen(const documents::Read& read) {
    std::vector<Seen> out;
    for (const documents::Passage& p : read.passages)
        out.emplace_back(text::gbk_to_utf8(p.text), p.place);
    return out;
}

// The bytes of a document that make_document.py writes from `json`; python3-docx
// and python3-reportlab are Debian's, so Debian's Python runs it.
inline std::string make_document(const std::string& kind, const std::string& json) {
    char path[] = "/tmp/documents_test_XXXXXX";
    const int fd = ::mkstemp(path);
    EXPECT_GE(fd, 0);
    ::close(fd);
    testsupport::RunOptions options;
    options.input = json;
    const testsupport::Outcome made =
        testsupport::run_program("/usr/bin/python3", {STDCHECK_MAKE_DOCUMENT, kind, path}, options);
    EXPECT_EQ(made.code, 0) << made.err;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ::unlink(path);
    return bytes;
}

}  // namespace documents_test
