// Every dash and space people type a number with, in every kind of file a
// number can stand in, and numbers that a line end broke in two: each comes
// out as one whole number with its year.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/list_file.h"
#include "lists/listed_numbers.h"
#include "tests/documents/document_support.h"
#include "tests/documents/zip_support.h"
#include "tests/lists/list_fixtures.h"
#include "text/codepage.h"

namespace {

struct Mark {
    const char* name;
    const char* utf8;
    bool dash;  // else a space
    // A PDF's text holds no control characters, and the CJK font built into
    // the PDF writer the tests use has no glyph for a few dashes.
    bool in_pdf = true;
};

const std::vector<Mark> kMarks = {
    {"hyphen_minus", "-", true},
    {"hyphen", "\u2010", true},
    {"no_break_hyphen", "\u2011", true, false},
    {"figure_dash", "\u2012", true, false},
    {"en_dash", "\u2013", true},
    {"em_dash", "\u2014", true},
    {"horizontal_bar", "\u2015", true},
    {"minus_sign", "\u2212", true, false},
    {"small_em_dash", "\uFE58", true, false},
    {"small_hyphen_minus", "\uFE63", true},
    {"full_width_hyphen_minus", "\uFF0D", true},
    {"no_break_space", "\u00A0", false},
    {"en_space", "\u2002", false},
    {"em_space", "\u2003", false},
    {"three_per_em_space", "\u2004", false},
    {"four_per_em_space", "\u2005", false},
    {"six_per_em_space", "\u2006", false},
    {"figure_space", "\u2007", false},
    {"punctuation_space", "\u2008", false},
    {"thin_space", "\u2009", false},
    {"hair_space", "\u200A", false},
    {"zero_width_space", "\u200B", false},
    {"narrow_no_break_space", "\u202F", false},
    {"ideographic_space", "\u3000", false},
    {"tab", "\t", false, false},
};

// Mark k's number: its own serial, so a document keeps each once.
std::string serial(std::size_t k) {
    return std::to_string(50100 + k);
}
std::string written(std::size_t k) {
    const Mark& m = kMarks[k];
    return m.dash ? "GB " + serial(k) + m.utf8 + "2006"
                  : std::string("GB") + m.utf8 + serial(k) + "-2006";
}
std::string expected(std::size_t k) {
    return "GB " + serial(k) + "-2006";
}

struct Kind {
    const char* name;
    const char* file;
    // The file's bytes holding written(k) for each k in `marks`, one a line,
    // cell, paragraph or PDF line.
    std::string (*make)(const listtest::TempDir& dir, const std::vector<std::size_t>& marks);
    bool pdf = false;
};

std::string text_list(const listtest::TempDir&, const std::vector<std::size_t>& marks) {
    std::string out;
    for (std::size_t k : marks)
        out += written(k) + "\r\n";
    return out;
}

std::string csv_cells(const listtest::TempDir&, const std::vector<std::size_t>& marks) {
    std::string out = "序号,标准编号\r\n";
    for (std::size_t k : marks)
        out += std::to_string(k + 1) + ",\"" + written(k) + "\"\r\n";
    return out;
}

std::string workbook_cells(const listtest::TempDir& dir, const std::vector<std::size_t>& marks) {
    std::string values;
    for (std::size_t k : marks) {
        std::string escaped;
        for (unsigned char c : written(k)) {
            if (c == '\t')
                escaped += "\\t";
            else
                escaped += static_cast<char>(c);
        }
        values += "'" + escaped + "',";
    }
    return listtest::python_file(dir, "book.xlsx",
                                 "import openpyxl\nwb = openpyxl.Workbook()\n"
                                 "wb.active.append(['标准编号'])\n"
                                 "for v in [" +
                                     values + "]:\n    wb.active.append([v])\nwb.save(out)\n");
}

std::string word_runs(const listtest::TempDir&, const std::vector<std::size_t>& marks) {
    std::string body;
    for (std::size_t k : marks)
        body += documents_test::paragraph(written(k));
    return documents_test::docx_of(body);
}

std::string json_string(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string pdf_lines(const listtest::TempDir&, const std::vector<std::size_t>& marks) {
    std::string lines;
    for (std::size_t k : marks)
        lines += (lines.empty() ? "" : ", ") + json_string(written(k));
    return documents_test::make_document("pdf", "{\"pages\": [[" + lines + "]]}");
}

class EveryMark : public testing::TestWithParam<Kind> {
  protected:
    listtest::TempDir dir_;
};

TEST_P(EveryMark, KeepsTheNumberWhole) {
    std::vector<std::size_t> marks;
    for (std::size_t k = 0; k < kMarks.size(); ++k) {
        if (kMarks[k].in_pdf || !GetParam().pdf) marks.push_back(k);
    }
    const std::string path = dir_.write(GetParam().file, GetParam().make(dir_, marks));
    const stdcheck::ListRead read = stdcheck::read_list_file(path);
    ASSERT_TRUE(read.ok()) << stdcheck::describe(read, path);
    const stdcheck::ListedNumbers listed = stdcheck::listed_numbers(read, false);
    std::vector<std::string> got, want;
    for (const stdcheck::ListedNumber& row : listed.rows)
        got.push_back(text::gbk_to_utf8(row.number));
    for (std::size_t k : marks)
        want.push_back(expected(k));
    EXPECT_EQ(got, want);
    EXPECT_EQ(stdcheck::describe_left_out(read, listed), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryMark,
                         testing::Values(Kind{"TextList", "list.txt", text_list},
                                         Kind{"CsvCells", "list.csv", csv_cells},
                                         Kind{"WorkbookCells", "book.xlsx", workbook_cells},
                                         Kind{"WordRuns", "design.docx", word_runs},
                                         Kind{"PdfText", "design.pdf", pdf_lines, true}),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> numbers_of(const stdcheck::ListedNumbers& listed) {
    std::vector<std::string> out;
    for (const stdcheck::ListedNumber& row : listed.rows)
        out.push_back(text::gbk_to_utf8(row.number) + " @" + row.place);
    return out;
}

// Word keeps these two hyphens as elements of their own, out of the text.
TEST(WordHyphenElements, AreTheNumbersDash) {
    listtest::TempDir dir;
    const std::string path =
        dir.write("design.docx",
                  documents_test::docx_of("<w:p><w:r><w:t>GB 50016</w:t><w:noBreakHyphen/>"
                                          "<w:t>2006</w:t></w:r></w:p><w:p><w:r><w:t>GB 50222</w:t>"
                                          "<w:softHyphen/><w:t>2017</w:t></w:r></w:p>"));
    const stdcheck::ListRead read = stdcheck::read_list_file(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(numbers_of(stdcheck::listed_numbers(read, false)),
              (std::vector<std::string>{"GB 50016-2006 @第1段", "GB 50222-2017 @第2段"}));
}

// A PDF's lines as the page breaks them: a code, or a serial with its dash,
// at a line's end; never a number and the next line's unrelated figures.
TEST(NumbersOverLineEnds, JoinIntoOne) {
    listtest::TempDir dir;
    const std::string path =
        dir.write("design.pdf", documents_test::make_document("pdf", R"({"pages": [
            ["1 《公共建筑节能设计标准》GB/T", "50189-2015；2 《建筑设计防火规范》GB 50016-",
             "2014（2018年版）", "3 JGJ 3-2010", "2018年版", "4 见GB/T 50001-2017第3.1节"],
            ["5 《荷载规范》GB", "50009-2012"]]})"));
    const stdcheck::ListRead read = stdcheck::read_list_file(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(numbers_of(stdcheck::listed_numbers(read, false)),
              (std::vector<std::string>{"GB/T 50189-2015 @第1页", "GB 50016-2014 @第1页",
                                        "JGJ 3-2010 @第1页", "GB/T 50001-2017 @第1页",
                                        "GB 50009-2012 @第2页"}));
}

// A cell or a pasted range keeps its line breaks; a number broken by one is one number.
TEST(NumbersOverLineEnds, InACellJoinToo) {
    listtest::TempDir dir;
    const std::string path =
        dir.write("list.csv", "标准编号\r\n\"GB/T\n50189-2015\"\r\n\"GB 50016-\r\n2014\"\r\n");
    const stdcheck::ListRead read = stdcheck::read_list_file(path);
    ASSERT_TRUE(read.ok());
    const stdcheck::ListedNumbers listed = stdcheck::listed_numbers(read, false);
    ASSERT_EQ(listed.rows.size(), 2u);
    EXPECT_EQ(text::gbk_to_utf8(listed.rows[0].number), "GB/T 50189-2015");
    EXPECT_EQ(text::gbk_to_utf8(listed.rows[1].number), "GB 50016- 2014");
}

// A year behind a character that could not be read is never dropped to check
// the number as undated: the number is left out and named with its place.
TEST(UnreadableYear, IsReportedNotCheckedUndated) {
    listtest::TempDir dir;
    const std::string path =
        dir.write("list.txt", "GB 50222-2017\r\nGB 50016\u2E3A2006\r\n《规范》GB 50009★2012\r\n");
    const stdcheck::ListRead read = stdcheck::read_list_file(path);
    ASSERT_TRUE(read.ok());
    const stdcheck::ListedNumbers listed = stdcheck::listed_numbers(read, false);
    EXPECT_EQ(numbers_of(listed), (std::vector<std::string>{"GB 50222-2017 @第1行"}));
    EXPECT_EQ(stdcheck::describe_left_out(read, listed),
              "2 处编号的年号前有无法识别的字符，未查：第2行：GB 50016 后的“?”、"
              "第3行：GB 50009 后的“★”");
}

}  // namespace
