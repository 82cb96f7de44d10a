// CSV and TSV tables: quoting, the number column, encodings and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/csv_list.h"
#include "tests/lists/list_fixtures.h"

namespace {

using listtest::gbk;

// One reading case: the file's bytes, the separator to split on, and the number column's cells
// that read_csv_list must return, in file order.
struct CsvCase {
    const char* name;
    std::string bytes;
    char separator;
    std::vector<std::string> numbers;  // GBK
    // Lets gtest name a failing case by its name instead of dumping its bytes, some of which are
    // not UTF-8.
    friend void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }
};

class CsvList : public ::testing::TestWithParam<CsvCase> {};

// ASSERT stops on a failed read and prints its detail, so the comparison runs only on a successful
// read; numbers() must match exactly, order and count included.
TEST_P(CsvList, ReadsTheNumberColumn) {
    const stdcheck::ListRead read = stdcheck::read_csv_list(GetParam().bytes, GetParam().separator);
    ASSERT_TRUE(read.ok()) << read.detail;
    EXPECT_EQ(read.numbers(), GetParam().numbers);
}

// Worked cases: in header_not_first the title 标准编号 sits in column 2, so that column is read and
// the title row is not a number. In no_header_first_column no title is found, so column 1 is read
// from row 1 on. specific_title_wins takes 待查标准编号 over 编号. text_after_closing_quote_kept joins
// "GB" and " 1" into GB 1. utf16le_tsv passes the length 22 because its bytes hold zeros that
// would end a C string.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvList,
    ::testing::Values(
        CsvCase{"no_header_first_column", "GB 1,名称\r\nGB 2,x\r\n", ',', {"GB 1", "GB 2"}},
        CsvCase{
            "header_not_first", "序号,标准编号,名称\n1,GB 1,a\n2,GB 2,b\n", ',', {"GB 1", "GB 2"}},
        CsvCase{"each_title", "标准号\nGB 1\n", ',', {"GB 1"}},
        CsvCase{"short_title", "名称,编号\nx,GB 1\n", ',', {"GB 1"}},
        CsvCase{"specific_title_wins", "编号,待查标准编号\n1,GB 1\n", ',', {"GB 1"}},
        CsvCase{"title_trimmed", "x,\xE3\x80\x80 标准编号 \xE3\x80\x80\ny,GB 1\n", ',', {"GB 1"}},
        CsvCase{"blank_rows_before_header", "\n,\n标准编号\nGB 1\n", ',', {"GB 1"}},
        CsvCase{"empty_and_blank_cells_skipped",
                "标准编号,x\n,a\n  ,b\nGB 1\n\nGB 2,c",
                ',',
                {"GB 1", "GB 2"}},
        CsvCase{"short_rows", "a,标准编号\nonly one\nx,GB 1\n", ',', {"GB 1"}},
        CsvCase{"quoted_separator_and_quotes",
                "\"GB, 1\",x\n\"say \"\"GB 2\"\"\",y\n",
                ',',
                {"GB, 1", "say \"GB 2\""}},
        CsvCase{"break_inside_quotes", "\"GB\r\n1\",x\r\nGB 2", ',', {"GB\r\n1", "GB 2"}},
        CsvCase{"cr_ends_records", "GB 1\rGB 2\r", ',', {"GB 1", "GB 2"}},
        CsvCase{"text_after_closing_quote_kept", "\"GB\" 1,x\n", ',', {"GB 1"}},
        CsvCase{"quote_inside_unquoted_field", "GB \"1\",x\n", ',', {"GB \"1\""}},
        CsvCase{"tsv", "序号\t标准编号\n1\tGB, 1\n2\t\"GB\t2\"\n", '\t', {"GB, 1", "GB\t2"}},
        CsvCase{"utf8_mark", "\xEF\xBB\xBF标准编号\nGB 1\n", ',', {"GB 1"}},
        CsvCase{"gbk", gbk("名称,标准编号\r\n建筑,GB 1\r\n"), ',', {"GB 1"}},
        CsvCase{"gbk_number", gbk("标准编号\r\n建筑") + "\x80\r\n", ',', {gbk("建筑") + "\x80"}},
        // Excel's "Unicode text": UTF-16LE with a mark, tab-separated.
        CsvCase{"utf16le_tsv",
                std::string("\xFF\xFE"
                            "\x16\x7F\xF7\x53\t\0x\0\r\0\n\0G\0B\0\t\0y\0",
                            22),
                '\t',
                {"GB"}},
        CsvCase{"empty", "", ',', {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file read_csv_list must refuse, with the error kind and the exact one-line detail it must
// give.
struct RefusedCsv {
    const char* name;
    std::string bytes;
    stdcheck::FileError error;
    const char* detail;
    friend void PrintTo(const RefusedCsv& c, std::ostream* os) { *os << c.name; }
};

class CsvRefused : public ::testing::TestWithParam<RefusedCsv> {};

// Every refusal is read with a comma; besides the error and detail, no entry may survive, not even
// rows read before the fault.
TEST_P(CsvRefused, SaysWhy) {
    const stdcheck::ListRead read = stdcheck::read_csv_list(GetParam().bytes, ',');
    EXPECT_EQ(read.error, GetParam().error);
    EXPECT_EQ(read.detail, GetParam().detail);
    EXPECT_TRUE(read.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRefused,
    ::testing::Values(RefusedCsv{"unclosed_quote", "GB 1\nGB 2\n\"GB 3\r\nGB 4\nGB 5\n",
                                 stdcheck::FileError::kBadCsv, "第 3 行开始的引号没有闭合"},
                      RefusedCsv{"unclosed_after_quoted_breaks", "\"a\nb\",x\n\"GB\n",
                                 stdcheck::FileError::kBadCsv, "第 3 行开始的引号没有闭合"},
                      RefusedCsv{"zero_byte", std::string("a\nb,\0", 5),
                                 stdcheck::FileError::kNotText, "第 2 行有零字节"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
