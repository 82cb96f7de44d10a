// Any bytes as a text list: no crash, no entry holding a line break or a zero
// byte, lines of valid UTF-8 come out as the system's own conversion has
// them, and (first byte odd) the input repeated past the field cap is held to it.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "fuzz/list_check.h"
#include "lists/text_list.h"
#include "text/codepage.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string long_input;
    if (data[0] & 1) {
        long_input = repeated(in, stdcheck::kMaxListField);
        in = long_input;
    }
    const stdcheck::ListRead read = stdcheck::read_text_list(in);
    check_list(read, "f.txt");
    if (!read.ok()) return 0;
    for (const stdcheck::ListEntry& e : read.entries)
        FUZZ_CHECK(e.text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);

    if (in.starts_with("\xEF\xBB\xBF") || !text::is_valid_utf8(in)) return 0;
    std::size_t line = 0;
    std::size_t entry = 0;
    for (std::size_t pos = 0; pos < in.size(); ++line) {
        const std::size_t end = std::min(in.find_first_of("\r\n", pos), in.size());
        if (end - pos <= stdcheck::kMaxListField) {
            FUZZ_CHECK(entry < read.entries.size());
            FUZZ_CHECK(read.entries[entry].text == text::utf8_to_gbk(in.substr(pos, end - pos)));
            FUZZ_CHECK(read.entries[entry].sheet_row == static_cast<int>(line + 1));
            ++entry;
        }
        pos = end;
        if (pos < in.size()) pos += in.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
    }
    FUZZ_CHECK(entry == read.entries.size());
    return 0;
}
