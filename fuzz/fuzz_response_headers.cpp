// A response's header block as it arrives, any bytes, through the libcurl
// request object's line handling, the joined block "GetAllResponseHeaders"
// gives, and the collection of returned cookies: the block's only line breaks
// are its CR LF separators, and no cookie entry holds a line break or NUL.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "http/request.h"
#include "http/response_header_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);

    // libcurl hands over one line at a time, each ending in LF.
    http::ResponseHeaderLines lines;
    std::size_t taken = 0;
    for (std::size_t start = 0; start < in.size();) {
        const std::size_t end = in.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? in.size() : end + 1;
        lines.take(in.substr(start, next - start));
        ++taken;
        start = next;
    }
    const text::Text joined = lines.joined();
    FUZZ_CHECK(joined.find('\0') == text::Text::npos);

    const text::TextArray pieces = text::split_text(joined, "\r\n");
    FUZZ_CHECK(static_cast<std::size_t>(pieces.count()) <= taken);
    text::Text rejoined;
    for (const text::Text& piece : pieces) {
        FUZZ_CHECK(!piece.empty());
        FUZZ_CHECK(piece.find_first_of("\r\n") == text::Text::npos);
        FUZZ_CHECK(piece.rfind("HTTP/", 0) != 0);
        if (!rejoined.empty()) rejoined += "\r\n";
        rejoined += piece;
    }
    FUZZ_CHECK(rejoined == joined);  // every separator is one the walk sees

    const text::Text cookies = http::collect_returned_cookies(joined);
    FUZZ_CHECK(cookies.find_first_of(std::string("\r\n\0", 3)) == text::Text::npos);
    FUZZ_CHECK(cookies.empty() || joined.find("Set-Cookie: ") != text::Text::npos);
    return 0;
}
