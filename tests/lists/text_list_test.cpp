// Text lists: encodings, line breaks, what is refused, and the length cap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/text_list.h"
#include "tests/lists/list_fixtures.h"

namespace {

using listtest::gbk;

// One accepted input: the raw file bytes and the lines read_text_list should produce, compared
// through ListRead::numbers(). Expected Chinese text is built with gbk() so it matches the GBK the
// reader converts to.
struct TextCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> numbers;  // GBK
    // PrintTo makes gtest print only the case name, not the bytes, which may hold zero bytes or
    // invalid UTF-8.
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class TextList : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextList, ReadsLines) {
    const stdcheck::ListRead read = stdcheck::read_text_list(GetParam().bytes);
    // ok() is asserted first so that a refusal reports its detail instead of a confusing list
    // mismatch.
    ASSERT_TRUE(read.ok()) << read.detail;
    EXPECT_EQ(read.numbers(), GetParam().numbers);
}

// These byte-order marks go ahead of the UTF-16 payloads below: FF FE selects little-endian and FE
// FF big-endian. The payloads pass explicit lengths because they contain zero bytes, where a plain
// literal would stop.
const std::string kUtf16Le = std::string("\xFF\xFE", 2);
const std::string kUtf16Be = std::string("\xFE\xFF", 2);

// Worked case "utf16le": the 12 bytes after the mark are G, B, CR, LF, '1' and the unit 0x5EFA,
// giving "GB" and "1" followed by 建. In "utf16_odd_last_byte" the trailing lone byte cannot form a
// unit and is dropped, leaving "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextList,
    ::testing::Values(
        TextCase{"crlf",
                 "GB/T50001-2010\r\nGB/T 50001-2001\r\nJGJ/T 98-2010",
                 {"GB/T50001-2010", "GB/T 50001-2001", "JGJ/T 98-2010"}},
        TextCase{"lf_as_saved_on_linux", "a\nb\n", {"a", "b"}},
        TextCase{"cr_alone", "a\rb", {"a", "b"}},
        TextCase{"mixed_breaks", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        TextCase{"final_break_adds_nothing", "a\r\n", {"a"}},
        TextCase{"empty_lines_stay", "\na\n\n\nb", {"", "a", "", "", "b"}},
        TextCase{"only_a_break", "\r\n", {""}}, TextCase{"empty_file", "", {}},
        TextCase{"utf8_mark_dropped",
                 "\xEF\xBB\xBF"
                 "GB 1\r\n",
                 {"GB 1"}},
        TextCase{"only_a_mark", "\xEF\xBB\xBF", {}},
        TextCase{"chinese_utf8", "建筑\n制图", {gbk("建筑"), gbk("制图")}},
        // U+D55C and U+1F600 have no GBK form: one "?" each, as elsewhere.
        TextCase{"missing_in_gbk",
                 "a\xED\x95\x9C\xF0\x9F\x98\x80"
                 "b",
                 {"a??b"}},
        // "€" is the single GBK byte 0x80: the break after it still ends the line.
        TextCase{"euro_before_break_utf8", "GB€\r\nX", {"GB\x80", "X"}},
        TextCase{"euro_before_break_gbk", "\xD6\xD0GB\x80\r\nX", {"\xD6\xD0GB\x80", "X"}},
        TextCase{"gbk_when_not_utf8", gbk("建筑标准\r\n编号"), {gbk("建筑标准"), gbk("编号")}},
        TextCase{"utf16le",
                 kUtf16Le + std::string("G\0B\0\r\0\n\0"
                                        "1\0\xFA\x5E",
                                        12),
                 {"GB", "1" + gbk("建")}},
        TextCase{"utf16be", kUtf16Be + std::string("\0G\0B\0\n\x5E\xFA", 8), {"GB", gbk("建")}},
        // A unit that is no character is dropped, never a "?" that joins
        // what stands either side of it.
        TextCase{"utf16_pair_and_lone_surrogate",
                 kUtf16Le + std::string("\x3D\xD8\x00\xDE"
                                        "a\0\x00\xD8"
                                        "b\0",
                                        10),
                 {"?ab"}},
        TextCase{"utf16_odd_last_byte", kUtf16Le + std::string("a\0b", 3), {"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One refused input: the bytes, the FileError expected, and the exact detail line the reader must
// give.
struct RefusedText {
    const char* name;
    std::string bytes;
    stdcheck::FileError error;
    const char* detail;
    friend void PrintTo(const RefusedText& c, std::ostream* os) { *os << c.name; }
};

class TextListRefused : public ::testing::TestWithParam<RefusedText> {};

// Besides the error and detail, a refusal must leave entries empty, so no caller gets a partial
// list.
TEST_P(TextListRefused, SaysWhy) {
    const stdcheck::ListRead read = stdcheck::read_text_list(GetParam().bytes);
    EXPECT_EQ(read.error, GetParam().error);
    EXPECT_EQ(read.detail, GetParam().detail);
    EXPECT_TRUE(read.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextListRefused,
    ::testing::Values(RefusedText{"zero_byte", std::string("a\r\nb\0c", 6),
                                  stdcheck::FileError::kNotText, "第 2 行有零字节"},
                      RefusedText{"utf16_without_mark", std::string("G\0B\0", 4),
                                  stdcheck::FileError::kNotText, "第 1 行有零字节"},
                      RefusedText{"zero_unit_in_utf16", kUtf16Le + std::string("a\0\n\0\0\0", 6),
                                  stdcheck::FileError::kNotText, "第 2 行有零字节"}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds count lines of "GB\n", 3 bytes each, hence the reserve. Since a final break adds no
// entry, count lines give exactly count entries.
std::string lines(std::size_t count) {
    std::string s;
    s.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i)
        s += "GB\n";
    return s;
}

// Boundary at kMaxListEntries: exactly that many lines are read, and one more is refused with
// kTooManyEntries and no entries. The expected detail spells out 1,000,000, tying this test to
// that value of the constant.
TEST(TextListCap, HoldsTheMostAndRefusesOneMore) {
    const stdcheck::ListRead full = stdcheck::read_text_list(lines(stdcheck::kMaxListEntries));
    EXPECT_TRUE(full.ok());
    EXPECT_EQ(full.entries.size(), stdcheck::kMaxListEntries);
    const stdcheck::ListRead over = stdcheck::read_text_list(lines(stdcheck::kMaxListEntries + 1));
    EXPECT_EQ(over.error, stdcheck::FileError::kTooManyEntries);
    EXPECT_EQ(over.detail, "超过 1,000,000 行");
    EXPECT_TRUE(over.entries.empty());
}

}  // namespace
