/*
 * Checks the three escapers in stdcheck against one table of inputs, each case giving the expected
 * output of all three. escape_cell writes tab, CR, LF and backslash as two-character escapes.
 * escape_report and escape_for_terminal keep tab, LF and backslash and write CR as \x0D, except
 * that escape_for_terminal keeps a CR that directly precedes an LF. All three write the controls
 * in the title_sequence, clear_screen, nul_and_del and c1_controls cases as \x with two uppercase
 * hex digits, and leave plain, Chinese and Latin-1 text and a trailing lone 0xC2 byte unchanged.
 */
#include <gtest/gtest.h>

#include "cli/terminal_text.h"

namespace {

// One input and the expected output of escape_cell, escape_report and escape_for_terminal, in that
// order; name becomes the test's suffix.
struct EscapeCase {
    const char* name;
    std::string in;
    std::string cell;
    std::string report;
    std::string file;  // a whole file shown on the terminal
    // Prints only the case name, so a failing case is reported by that name instead of as raw
    // bytes.
    friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
};

class TerminalText : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TerminalText, ControlsAreWrittenOut) {
    EXPECT_EQ(stdcheck::escape_cell(GetParam().in), GetParam().cell);
    EXPECT_EQ(stdcheck::escape_report(GetParam().in), GetParam().report);
    EXPECT_EQ(stdcheck::escape_for_terminal(GetParam().in), GetParam().file);
}

// Names each instance after its name field, so names must stay unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalText,
    ::testing::Values(EscapeCase{"plain_and_chinese", "GB/T 50001 房屋", "GB/T 50001 房屋",
                                 "GB/T 50001 房屋", "GB/T 50001 房屋"},
                      EscapeCase{"separators", "a\tb\rc\nd\\e", "a\\tb\\rc\\nd\\\\e",
                                 "a\tb\\x0Dc\nd\\e", "a\tb\\x0Dc\nd\\e"},
                      EscapeCase{"record_ends", "a,b\r\nc\r", "a,b\\r\\nc\\r", "a,b\\x0D\nc\\x0D",
                                 "a,b\r\nc\\x0D"},
                      EscapeCase{"title_sequence", "\x1b]0;pwned\x07", "\\x1B]0;pwned\\x07",
                                 "\\x1B]0;pwned\\x07", "\\x1B]0;pwned\\x07"},
                      EscapeCase{"clear_screen", "\x1b[2J", "\\x1B[2J", "\\x1B[2J", "\\x1B[2J"},
                      EscapeCase{"nul_and_del", std::string("a\0b\x7f", 4), "a\\x00b\\x7F",
                                 "a\\x00b\\x7F", "a\\x00b\\x7F"},
                      EscapeCase{"c1_controls",
                                 "\xc2\x9b"
                                 "31m\xc2\x85",
                                 "\\x9B31m\\x85", "\\x9B31m\\x85", "\\x9B31m\\x85"},
                      EscapeCase{"latin1_letters_stay", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9",
                                 "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
                      EscapeCase{"lone_c2_at_the_end", "\xc2", "\xc2", "\xc2", "\xc2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
