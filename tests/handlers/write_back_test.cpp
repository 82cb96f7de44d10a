// 写回原表: the table the list was imported from, written back with the
// results on the rows their numbers came from; 写回原文: the Word document,
// with a comment at each standard that needs one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "batch/batch_list.h"
#include "batch/columns.h"
#include "handlers/export_list.h"
#include "handlers/import.h"
#include "tests/support/run_program.h"
#include "text/codepage.h"

namespace {

class ChosenName final : public stdcheck::SaveDialog {
  public:
    explicit ChosenName(std::string path) : path_(std::move(path)) {}
    bool ask() override {
        suggested = suggested_path.string();
        file_name = path_;
        return true;
    }
    std::string suggested;

  private:
    std::string path_;
};

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WriteBack : public ::testing::Test {
  protected:
    std::string path(const std::string& name) {
        return ::testing::TempDir() + "write_back_" + std::to_string(::getpid()) + name;
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string p = path(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // Keeps the table an import gives, as the window does.
    stdcheck::ImportOutcome kept(stdcheck::ImportOutcome outcome) {
        if (outcome.rows > 0) table_ = outcome.table;
        return outcome;
    }
    stdcheck::MemoryList list_;
    std::optional<stdcheck::RegisterSource> table_;
};

constexpr char kRegister[] =
    "标准编号,备注\r\nGB/T50001-2010,甲\r\n见附件,乙\r\nGB50045-1995,丙\r\n";

// The list's rows move (the first is deleted here): each result still goes to
// the row its number came from, not to the row at the same position.
TEST_F(WriteBack, ResultsGoToTheRowsTheirNumbersCameFrom) {
    const std::string table = file("register.csv", kRegister);
    ASSERT_EQ(kept(stdcheck::import_list_file(table, list_)).rows, 2);
    ASSERT_TRUE(table_.has_value());
    list_.delete_row(0);
    list_.set_cell(0, stdcheck::kColumnStatus, text::utf8_to_gbk("未知"));

    ChosenName dialog(path("out.csv"));
    const stdcheck::ExportOutcome outcome = stdcheck::write_back_register(dialog, list_, table_);
    EXPECT_EQ(dialog.suggested, path("register（查询结果）.csv"));
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(read_all(path("out.csv")),
              "标准编号,备注,是否现行,最新标准编号,最新标准名称,本版状态,说明,网站说明,查询日期,"
              "较上次变化\r\n"
              "GB/T50001-2010,甲,,,,,,,,\r\n"
              "见附件,乙,,,,,,,,\r\n"
              "GB50045-1995,丙,未知,,,,,,,\r\n");
    EXPECT_EQ(read_all(table), kRegister);
}

TEST_F(WriteBack, ANameOfAnotherKindIsRefused) {
    ASSERT_EQ(kept(stdcheck::import_list_file(file("register.csv", kRegister), list_)).rows, 2);
    ChosenName dialog(path("out.xlsx"));
    const stdcheck::ExportOutcome outcome = stdcheck::write_back_register(dialog, list_, table_);
    EXPECT_NE(outcome.error.find("以 .csv 结尾"), std::string::npos) << outcome.error;
    EXPECT_NE(::access(path("out.xlsx").c_str(), F_OK), 0);
}

// The document comes back beside itself with a comment on the row that
// needs attention, read back by Python's zipfile; the document stays as it was.
TEST_F(WriteBack, AWordDocumentComesBackWithComments) {
    const std::string design = path("design.docx");
    const testsupport::Outcome made =
        testsupport::run_program("/usr/bin/python3", {STDCHECK_MAKE_DOCUMENT, "docx", design}, [] {
            testsupport::RunOptions o;
            o.input = R"({"blocks": [{"p": "依据 GB/T50001-2010 与 GB 50016-2014。"}]})";
            return o;
        }());
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string original = read_all(design);
    ASSERT_EQ(kept(stdcheck::import_list_file(design, list_)).rows, 2);
    ASSERT_TRUE(table_.has_value());
    list_.set_cell(0, stdcheck::kColumnStatus, text::utf8_to_gbk("有新标准"));
    list_.set_cell(0, stdcheck::kColumnLatestNumber, text::utf8_to_gbk("GB/T 50001-2017"));
    list_.set_cell(1, stdcheck::kColumnStatus, text::utf8_to_gbk("现行"));

    ChosenName dialog(path("design（查询结果）.docx"));
    const stdcheck::ExportOutcome outcome = stdcheck::write_back_register(dialog, list_, table_);
    EXPECT_EQ(dialog.suggested, path("design（查询结果）.docx"));
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.note, "已加 1 条批注");
    const testsupport::Outcome comments = testsupport::run_program(
        "/usr/bin/python3",
        {"-c",
         "import re, sys, zipfile\n"
         "xml = zipfile.ZipFile(sys.argv[1]).read('word/comments.xml').decode()\n"
         "print('|'.join(re.findall(r'<w:t[^>]*>([^<]*)</w:t>', xml)))\n",
         path("design（查询结果）.docx")});
    EXPECT_EQ(comments.out, "是否现行：有新标准|现行版本：GB/T 50001-2017\n") << comments.err;
    EXPECT_EQ(read_all(design), original);
}

// An older workbook comes back as an .xlsx copy beside it, suggested so;
// a name ending in .xls is refused.
TEST_F(WriteBack, AnOlderWorkbookComesBackAsAnXlsx) {
    const std::string book = path("register.xls");
    const testsupport::Outcome made = testsupport::run_program(
        "/usr/bin/python3", {"-c",
                             "import sys, xlwt\n"
                             "wb = xlwt.Workbook()\n"
                             "wb.add_sheet('S').write(0, 0, 'GB/T50001-2010')\n"
                             "wb.save(sys.argv[1])\n",
                             book});
    ASSERT_EQ(made.code, 0) << made.err;
    const stdcheck::ImportOutcome imported = kept(stdcheck::import_list_file(book, list_));
    ASSERT_EQ(imported.rows, 1);
    EXPECT_EQ(imported.cannot_write_back, "");
    ASSERT_TRUE(table_.has_value());
    list_.set_cell(0, stdcheck::kColumnStatus, text::utf8_to_gbk("有新标准"));

    ChosenName refused(path("register（查询结果）.xls"));
    EXPECT_NE(stdcheck::write_back_register(refused, list_, table_).error.find("以 .xlsx 结尾"),
              std::string::npos);
    ChosenName dialog(path("register（查询结果）.xlsx"));
    const stdcheck::ExportOutcome outcome = stdcheck::write_back_register(dialog, list_, table_);
    EXPECT_EQ(dialog.suggested, path("register（查询结果）.xlsx"));
    ASSERT_EQ(outcome.error, "");
    const testsupport::Outcome cells = testsupport::run_program(
        "/usr/bin/python3", {"-c",
                             "import sys, openpyxl\n"
                             "sheet = openpyxl.load_workbook(sys.argv[1])['S']\n"
                             "print(sheet['A1'].value, sheet['B1'].value)\n",
                             path("register（查询结果）.xlsx")});
    EXPECT_EQ(cells.out, "GB/T50001-2010 有新标准\n") << cells.err;
}

// Only a table can take results back: another import forgets it.
TEST_F(WriteBack, OnlyOfferedWhileTheListCameFromATable) {
    const struct {
        const char* name;
        std::function<void()> import;
    } cases[] = {
        {"pasted", [&] { kept(stdcheck::paste_numbers("GB/T50001-2010\n", list_)); }},
        {"text_list",
         [&] { kept(stdcheck::import_list_file(file("list.txt", "GB/T50001-2010\n"), list_)); }},
        // Its rows out of order: the results could not go back into it, which
        // the import says at once rather than after the batch.
        {"unordered_workbook",
         [&] {
             const std::string book = path("unordered.xlsx");
             const testsupport::Outcome made = testsupport::run_program(
                 "/usr/bin/python3", {STDCHECK_REGISTER_BOOK, "awkward", "unordered", book});
             ASSERT_EQ(made.code, 0) << made.err;
             const stdcheck::ImportOutcome outcome = kept(stdcheck::import_list_file(book, list_));
             EXPECT_EQ(outcome.rows, 2);
             EXPECT_NE(outcome.cannot_write_back.find("次序颠倒"), std::string::npos)
                 << outcome.cannot_write_back;
         }},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(kept(stdcheck::import_list_file(file("register.csv", kRegister), list_)).rows, 2);
        c.import();
        EXPECT_FALSE(table_.has_value()) << c.name;
        ChosenName dialog(path("never.csv"));
        EXPECT_FALSE(stdcheck::write_back_register(dialog, list_, table_).asked) << c.name;
    }
}

}  // namespace
