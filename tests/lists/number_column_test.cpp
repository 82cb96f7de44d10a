// Which column of a table holds the numbers: the one a header names, under
// any title rows, else the one where most cells hold a standard number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/csv_list.h"
#include "text/codepage.h"

namespace {

struct ColumnCase {
    const char* name;
    const char* csv;  // UTF-8
    std::vector<std::string> numbers;
    int header_row;
    friend void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }
};

class NumberColumnChoice : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(NumberColumnChoice, TakesTheNamedOrTheFullestColumn) {
    const stdcheck::ListRead read = stdcheck::read_csv_list(GetParam().csv, ',');
    ASSERT_TRUE(read.ok()) << read.detail;
    std::vector<std::string> got;
    for (const auto& e : read.entries)
        got.push_back(text::gbk_to_utf8(e.text));
    EXPECT_EQ(got, GetParam().numbers);
    EXPECT_EQ(read.header_row, GetParam().header_row);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberColumnChoice,
    ::testing::Values(
        ColumnCase{
            "header_under_a_title_row",
            "外来文件清单（2026年）,,\n序号,规范编号,名称\n1,GB 50016-2014,建筑设计防火规范\n"
            "2,GB 50009-2012,建筑结构荷载规范\n",
            {"GB 50016-2014", "GB 50009-2012"},
            2},
        ColumnCase{"more_specific_title_wins",
                   "文件编号,标准号/名称\nQ-001,GB 50016-2014 建筑设计防火规范\n",
                   {"GB 50016-2014 建筑设计防火规范"},
                   1},
        ColumnCase{"no_header_takes_the_column_of_numbers",
                   "1,GB 50016-2014,a\n2,GB 50009-2012,b\n3,,c\n",
                   {"GB 50016-2014", "GB 50009-2012"},
                   0},
        ColumnCase{"long_note_saying_bianhao_is_no_header",
                   "备注：本表中的编号均以国家标准化管理委员会公布的为准，如有出入以原文为准。,\n"
                   "GB 50016-2014,x\n",
                   // The note stays an entry; recognition finds no number in it.
                   {"备注：本表中的编号均以国家标准化管理委员会公布的为准，如有出入以原文为准。",
                    "GB 50016-2014"},
                   0},
        ColumnCase{"nothing_recognizable_takes_the_first_column", "a,b\nc,d\n", {"a", "c"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
