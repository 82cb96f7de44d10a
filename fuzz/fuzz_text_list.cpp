// Any bytes as a text list: no crash, no number holding a line break or a zero
// byte, and lines of valid UTF-8 come out as the system's own conversion has them.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "lists/list_encoding.h"
#include "lists/text_list.h"
#include "text/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const stdcheck::ListRead read = stdcheck::read_text_list(in);
    if (!read.ok()) {
        FUZZ_CHECK(read.numbers.empty());
        return 0;
    }
    FUZZ_CHECK(read.numbers.size() <= stdcheck::kMaxListNumbers);
    for (const std::string& n : read.numbers)
        FUZZ_CHECK(n.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);

    if (in.starts_with("\xEF\xBB\xBF") || !stdcheck::is_valid_utf8(in)) return 0;
    std::size_t line = 0;
    for (std::size_t pos = 0; pos < in.size(); ++line) {
        const std::size_t end = std::min(in.find_first_of("\r\n", pos), in.size());
        FUZZ_CHECK(line < read.numbers.size());
        FUZZ_CHECK(read.numbers[line] == text::utf8_to_gbk(in.substr(pos, end - pos)));
        pos = end;
        if (pos < in.size()) pos += in.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
    }
    FUZZ_CHECK(line == read.numbers.size());
    return 0;
}
