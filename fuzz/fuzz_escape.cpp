// The escaping of outside text: whatever the bytes, no control
// character but the line's own LF (or CR LF) and tab reaches the terminal, and a cell
// never spans two fields or two lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "text/escape.h"

namespace {

// A C0 control, DEL, or a C1 control in its UTF-8 form (C2 80..C2 9F).
bool has_control(std::string_view s, bool allow_lf_and_tab, bool allow_crlf = false) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (allow_lf_and_tab && (c == '\n' || c == '\t')) continue;
        if (allow_crlf && c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < s.size()) {
            const auto next = static_cast<unsigned char>(s[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string cell = text::escape_tsv_cell(in);
    FUZZ_CHECK(!has_control(cell, false));
    const std::string report = text::escape_report(in);
    FUZZ_CHECK(!has_control(report, true));
    FUZZ_CHECK(!has_control(text::escape_terminal(in), true, true));
    // Nothing is lost: text without controls or backslashes comes out as it went in.
    if (!has_control(in, false) && in.find('\\') == std::string_view::npos) {
        FUZZ_CHECK(cell == in);
    }
    return 0;
}
