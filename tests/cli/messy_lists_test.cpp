// Lists as people keep them, end to end through the program: numbers copied
// from a design document's 引用标准, a register kept in Excel under a title
// row, and a GBK CSV saved by Excel. Each gives the right rows and statuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/export_support.h"
#include "tests/support/run_program.h"
#include "text/codepage.h"
#include "tools/search_site/search_site.h"

namespace {

using testsupport::Outcome;

class MessyLists : public ::testing::Test {
  protected:
    // Names carry the process id so that parallel runs do not write each other's files.
    std::string path(const std::string& name) {
        return ::testing::TempDir() + "messy_" + std::to_string(::getpid()) + "_" + name;
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string p = path(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // --no-store makes each run ask the site, so no earlier answer can change a status; extra
    // options go after it.
    Outcome batch(const std::string& list, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"batch", list, "--host", site_.host(), "--no-store"};
        args.insert(args.end(), more.begin(), more.end());
        return testsupport::run_program(STDCHECK_BINARY, args);
    }
    // The TSV rows without the title line: number, status and latest edition.
    static std::vector<std::string> rows(const std::string& tsv) {
        std::vector<std::string> out;
        std::size_t start = tsv.find('\n') + 1;
        while (start < tsv.size()) {
            const std::size_t end = tsv.find('\n', start);
            std::string line = tsv.substr(start, end - start);
            // A row "1\tGB 50016-2014\t现行\tGB 50016-2014\t建筑设计防火规范" keeps "GB 50016-2014\t现行\tGB
            // 50016-2014": the first field goes up to its tab, the last from the final tab.
            line = line.substr(line.find('\t') + 1);  // the 序号 goes
            line = line.substr(0, line.rfind('\t'));  // and the title
            out.push_back(line);
            start = end + 1;
        }
        return out;
    }
    search_site::SearchSite site_;
};

TEST_F(MessyLists, ReferencesCopiedFromADesignDocument) {
    const std::string list = file("refs.txt",
                                  "引用标准\n"
                                  "1. 《建筑设计防火规范》GB 50016-2014（2018年版）\n"
                                  "2、GB/T 50001－2017 房屋建筑制图统一标准\n"
                                  "\n"
                                  "[3] ＧＢ／Ｔ５０００１－２０１０\n"
                                  "4.GB 50016\n"
                                  "JGJ 3-2010、GB 50001-2001\n");
    const Outcome o = batch(list);
    EXPECT_EQ(o.code, 0) << o.err;
    // Rows come in list order, two numbers on one line as two rows; the full-width number is given
    // in compact form, and GB 50016 without a year resolves to the 2014 edition.
    EXPECT_EQ(rows(o.out), (std::vector<std::string>{
                               "GB 50016-2014\t现行\tGB 50016-2014",
                               "GB/T 50001-2017\t现行\tGB/T 50001-2017",
                               "GB/T50001-2010\t有新标准\tGB/T 50001-2017",
                               "GB 50016\t现行\tGB 50016-2014",
                               "JGJ 3-2010\t现行\tJGJ 3-2010",
                               "GB 50001-2001\t有新标准\tGB/T 50001-2017",
                           }))
        << o.out;
    // Only the heading line is reported as skipped; the blank line is not counted.
    EXPECT_NE(o.err.find("已跳过 1 处（无标准编号）：第1行"), std::string::npos) << o.err;
}

TEST_F(MessyLists, ARegisterInExcelUnderATitleRow) {
    const std::string book = path("register.xlsx");
    // The book is made with openpyxl: a merged title row, the header on row 2, and four data rows,
    // one without a number.
    const Outcome made = testsupport::run_program(
        exporttest::kPython,
        {"-c",
         "import sys, openpyxl\n"
         "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '外来文件清单'\n"
         "ws.append(['外来文件清单（2026年第4季度）']); ws.merge_cells('A1:D1')\n"
         "ws.append(['序号', '规范编号', '名称', '备注'])\n"
         "ws.append([1, 'GB 50016-2014', '建筑设计防火规范', ''])\n"
         "ws.append([2, 'GB/T 50001-2010 房屋建筑制图统一标准', None, '待更新'])\n"
         "ws.append([3, None, '（空行）', None])\n"
         "ws.append([4, 'JGJ 3-2010', '高层建筑混凝土结构技术规程', None])\n"
         "wb.save(sys.argv[1])\n",
         book});
    ASSERT_EQ(made.code, 0) << made.err;
    const Outcome o = batch(book, {"--format", "json"});
    EXPECT_EQ(o.code, 0) << o.err;
    // place is the sheet and cell the number came from, row 4 being the second data row; source
    // keeps the cell's text whole while number keeps only the number.
    for (const char* expected : {"\"number\": \"GB 50016-2014\"", "\"number\": \"GB/T 50001-2010\"",
                                 "\"status\": \"有新标准\"", "\"number\": \"JGJ 3-2010\"",
                                 "\"place\": \"外来文件清单!B4\"",
                                 "\"source\": \"GB/T 50001-2010 房屋建筑制图统一标准\""}) {
        EXPECT_NE(o.out.find(expected), std::string::npos) << expected << "\n" << o.out;
    }
    EXPECT_EQ(o.out.find("序号"), std::string::npos) << "the header is no row";
    // The row without a number gives none, so only three rows stand and index 4 must not appear.
    EXPECT_EQ(o.out.find("\"index\": 4"), std::string::npos) << "three rows: " << o.out;
}

TEST_F(MessyLists, AGbkCsvSavedByExcel) {
    // The file is GBK bytes with CRLF line ends and a quoted number, so the run has to read that
    // encoding and unquote the field.
    const std::string csv =
        file("register.csv",
             text::utf8_to_gbk("序号,标准编号,名称\r\n1,GB 50016-2014,建筑设计防火规范\r\n"
                               "2,\"GB/T 50001-2010\",房屋建筑制图统一标准\r\n"));
    const Outcome o = batch(csv);
    EXPECT_EQ(o.code, 0) << o.err;
    // The header row is no data row, and the quoted GB/T 50001-2010 comes out bare, with the 2017
    // edition as its latest.
    EXPECT_EQ(rows(o.out), (std::vector<std::string>{
                               "GB 50016-2014\t现行\tGB 50016-2014",
                               "GB/T 50001-2010\t有新标准\tGB/T 50001-2017",
                           }))
        << o.out;
}

}  // namespace
