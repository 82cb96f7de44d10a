// Older Excel workbooks (.xls) written by an independent writer (Debian's
// python3-xlwt): every worksheet's number column with its places, and
// workbooks that must be refused in one line rather than read or crashed on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lists/list_file.h"
#include "lists/xls_list.h"
#include "tests/lists/list_fixtures.h"

namespace {

using listtest::gbk;
using stdcheck::FileError;
using ::testing::HasSubstr;

// Two register sheets: the first with its header on row 1 and numbers of
// every cell kind, the second with title rows above a header in column C.
constexpr const char* kTwoSheets = R"PY(
import xlwt
wb = xlwt.Workbook(encoding='utf-8')
a = wb.add_sheet('国家标准')
for r, row in enumerate([['序号', '标准编号', '名称'],
                         [1, 'GB/T 50001-2017', '房屋建筑制图统一标准'],
                         [2, 50001, '整数'],
                         [3, 3.25, '小数'],
                         [4, '建筑€', '']]):
    for c, v in enumerate(row):
        if v != '':
            a.write(r, c, v)
b = wb.add_sheet('地方标准')
b.write(0, 0, '地方标准清单')
b.write(4, 2, '标准编号')
b.write(6, 2, 'DB11/T 1234-2015')
wb.save(out)
)PY";

std::vector<std::string> places(const stdcheck::ListRead& read) {
    std::vector<std::string> p;
    for (const stdcheck::ListEntry& e : read.entries)
        p.push_back(e.place);
    return p;
}

class XlsList : public ::testing::Test {
  protected:
    listtest::TempDir dir_;
};

TEST_F(XlsList, EveryWorksheetWithItsPlaces) {
    const std::string bytes = listtest::python_file(dir_, "book.xls", kTwoSheets);
    ASSERT_FALSE(bytes.empty());
    stdcheck::ListRead failure;
    const std::vector<stdcheck::SheetList> sheets = stdcheck::read_xls_sheets(bytes, failure);
    ASSERT_TRUE(failure.ok()) << stdcheck::describe(failure, "book.xls");
    ASSERT_EQ(sheets.size(), 2u);

    EXPECT_EQ(sheets[0].name, "国家标准");
    ASSERT_TRUE(sheets[0].read.ok()) << stdcheck::describe(sheets[0].read, "book.xls");
    EXPECT_EQ(sheets[0].read.numbers(),
              (std::vector<std::string>{"GB/T 50001-2017", "50001", "3.25", gbk("建筑€")}));
    EXPECT_EQ(places(sheets[0].read), (std::vector<std::string>{"国家标准!B2", "国家标准!B3",
                                                                "国家标准!B4", "国家标准!B5"}));
    EXPECT_EQ(sheets[0].read.header_row, 1);

    EXPECT_EQ(sheets[1].name, "地方标准");
    ASSERT_TRUE(sheets[1].read.ok()) << stdcheck::describe(sheets[1].read, "book.xls");
    EXPECT_EQ(sheets[1].read.numbers(), std::vector<std::string>{"DB11/T 1234-2015"});
    EXPECT_EQ(places(sheets[1].read), std::vector<std::string>{"地方标准!C7"});
    EXPECT_EQ(sheets[1].read.header_row, 5);
    EXPECT_EQ(sheets[1].read.entries[0].sheet_row, 7);

    // Both name their number column: the list is both, as in an .xlsx; or
    // the sheet asked for by name.
    const stdcheck::ListRead both = stdcheck::read_xls_list(bytes);
    EXPECT_EQ(places(both), (std::vector<std::string>{"国家标准!B2", "国家标准!B3", "国家标准!B4",
                                                      "国家标准!B5", "地方标准!C7"}));
    EXPECT_EQ(both.entries.back().sheet, "地方标准");
    EXPECT_EQ(places(stdcheck::read_xls_list(bytes, {"地方标准"})),
              std::vector<std::string>{"地方标准!C7"});
}

// The bytes go to a temporary copy for FreeXL, which is gone once they are
// read, whether the workbook reads or not.
TEST_F(XlsList, LeavesNoCopyBehind) {
    const std::string bytes = listtest::python_file(dir_, "book.xls", kTwoSheets);
    ASSERT_FALSE(bytes.empty());
    const std::string folder = dir_.path("tmp");
    std::filesystem::create_directory(folder);
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before != nullptr ? before : "";
    ::setenv("TMPDIR", folder.c_str(), 1);
    EXPECT_TRUE(stdcheck::read_xls_list(bytes).ok());
    // A record's length spoiled: FreeXL itself refuses the sheet's cells.
    std::string cut = bytes;
    cut[bytes.find(std::string("\x09\x08\x10\x00", 4), 600) + 2] = '\x7F';
    EXPECT_FALSE(stdcheck::read_xls_list(cut).ok());
    if (before != nullptr) {
        ::setenv("TMPDIR", kept.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The kind follows the extension, and then what the bytes are: an older
// workbook renamed .xlsx is still read, a text table saved as .xls stays text.
TEST_F(XlsList, ByExtensionAndByContent) {
    const std::string bytes = listtest::python_file(dir_, "book.XLS", kTwoSheets);
    ASSERT_FALSE(bytes.empty());
    const std::vector<std::string> both_sheets{"GB/T 50001-2017", "50001", "3.25", gbk("建筑€"),
                                               "DB11/T 1234-2015"};
    for (const char* name : {"book.XLS", "renamed.xlsx"}) {
        const stdcheck::ListRead read = stdcheck::read_list_file(dir_.write(name, bytes));
        ASSERT_TRUE(read.ok()) << stdcheck::describe(read, name);
        EXPECT_EQ(read.numbers(), both_sheets) << name;
    }
    const stdcheck::ListRead text =
        stdcheck::read_list_file(dir_.write("export.xls", "标准编号\tx\r\nGB 1\ty\r\n"));
    ASSERT_TRUE(text.ok()) << stdcheck::describe(text, "export.xls");
    EXPECT_EQ(text.numbers(), (std::vector<std::string>{gbk("标准编号\tx"), "GB 1\ty"}));
}

// A workbook stream under 4 KiB is kept in the compound file's mini stream,
// in 64-byte pieces: the compound file is put together here, by hand, around
// the stream xlwt makes.
TEST_F(XlsList, SmallWorkbookInTheMiniStream) {
    const std::string bytes = listtest::python_file(dir_, "small.xls", R"PY(
import xlwt
wb = xlwt.Workbook(encoding='utf-8')
s = wb.add_sheet('小表')
s.write(0, 0, '标准编号'); s.write(1, 0, 'GB 50016-2014'); s.write(2, 0, 50001)
biff = wb.get_biff_data()
assert len(biff) < 4096
END, FREE, FATSECT = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD
pieces = (len(biff) + 63) // 64
mini = biff.ljust(pieces * 64, b'\0')
container = (len(mini) + 511) // 512
# Sectors: 0 the allocation table, 1 the directory, 2 the mini table, 3... the mini stream.
fat = [FATSECT, END, END] + [4 + i for i in range(container - 1)] + [END]
minifat = [i + 1 for i in range(pieces - 1)] + [END]
def table(entries):
    return struct.pack('<128I', *(entries + [FREE] * (128 - len(entries))))
def entry(name, kind, child, start, size):
    n = (name + '\0').encode('utf-16le') if name else b''
    e = n.ljust(64, b'\0') + struct.pack('<HBBIII', len(n), kind, 1, FREE, FREE, child)
    return e + b'\0' * 36 + struct.pack('<III', start, size, 0)
directory = (entry('Root Entry', 5, 1, 3, len(mini)) + entry('Workbook', 2, FREE, 0, len(biff))
             + entry('', 0, FREE, END, 0) * 2)
header = (b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\0' * 16
          + struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6) + b'\0' * 6
          + struct.pack('<IIIIIIIII', 0, 1, 1, 0, 4096, 2, 1, END, 0)
          + struct.pack('<109I', *([0] + [FREE] * 108)))
open(out, 'wb').write(header + table(fat) + directory + table(minifat)
                      + mini.ljust(container * 512, b'\0'))
)PY");
    ASSERT_FALSE(bytes.empty());
    const stdcheck::ListRead read = stdcheck::read_xls_list(bytes);
    ASSERT_TRUE(read.ok()) << stdcheck::describe(read, "small.xls");
    EXPECT_EQ(read.numbers(), (std::vector<std::string>{"GB 50016-2014", "50001"}));
    EXPECT_EQ(places(read), (std::vector<std::string>{"小表!A2", "小表!A3"}));
}

struct BadCase {
    const char* name;
    const char* damage;  // Python over `d`, the good workbook's bytes
    FileError error;
    const char* detail;  // part of the line that says why
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class XlsRefused : public ::testing::TestWithParam<BadCase> {
  protected:
    listtest::TempDir dir_;
};

TEST_P(XlsRefused, InOneLine) {
    const std::string bytes = listtest::python_file(
        dir_, "bad.xls",
        std::string(kTwoSheets) + "import struct\nd = bytearray(open(out, 'rb').read())\n" +
            GetParam().damage + "\nopen(out, 'wb').write(d)\n");
    ASSERT_FALSE(bytes.empty());
    const stdcheck::ListRead read = stdcheck::read_list_file(dir_.path("bad.xls"));
    EXPECT_EQ(read.error, GetParam().error);
    EXPECT_THAT(stdcheck::describe(read, "bad.xls"), HasSubstr(GetParam().detail));
    EXPECT_TRUE(read.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XlsRefused,
    ::testing::Values(
        BadCase{"truncated", "d = d[:len(d) // 2]", FileError::kNotASpreadsheet, "不是可读的表格"},
        BadCase{"header_only", "d = d[:512]", FileError::kNotASpreadsheet, "不是可读的表格"},
        BadCase{"sectors_overwritten", "d[512:] = b'\\xff' * (len(d) - 512)",
                FileError::kNotASpreadsheet, "不是可读的表格"},
        // A FILEPASS record in place of WRITEACCESS: the workbook has a password.
        BadCase{"password", "i = d.find(b'\\x5c\\x00\\x70\\x00'); d[i:i + 2] = b'\\x2f\\x00'",
                FileError::kNotASpreadsheet, "设有密码"},
        // A workbook found by fuzzing the reader with the one above: FreeXL reads
        // past its buffers and crashes on it.
        BadCase{"crashes_freexl",
                "import base64, zlib\n"
                "d = zlib.decompress(base64.b64decode(\n'"
                "eNrtV01oE1EQnrfJ5s/"
                "8Ny20QlkqtrVWSPwDD+1qwOZkafWgSMGmNlBpSSV40YON1oAXQfCkeCl48VL14g960Evx"
                "IFT0IAhCokdPgqKHNtvvzb5oUj00oKXFfMs3+"
                "3bezL4XZt7M5vVipDj3oK1Eq9BPDipbXnJV6YQiI0ykqeeyZVkV"
                "tdXApsIyWFZ0In66imcD/weO0jSuc2TQYcrinqPzVA9aSBeVd4k1+jjAvG6Pj2P1HE3SGO9jkupFlDRR/"
                "XvW6jeq"
                "099C3euX69jnv15fxkxTMamcf1nz3aAH9II+"
                "cAvoBwNgEAzZLYAiHAOiJjAGNjfqx6aC14MounR6GnglQ86xLyEj"
                "7jtfcF58BEfoLA1OZzPGOiLJe0gLuYc+kUSe3oYmSK28qyjL0yybWN5jy2csD7LmGss+"
                "2BbFSVo0B3sOqIw/oXXw"
                "XBBS0CP2ec+"
                "aBPL3pfyKmbkubFudDuXOpKc25kS700935FFNZbKZXHqqiCPoguabZRB9rRzx50ZDv756gXZKP2r1"
                "7j/ob2gouXmyRoVMxAIK7IKsw2hpoZGJq0u0jZNS49Is3BMLwy0z34+hAqeSxr54PLF/"
                "1+54Yq+szvYpDtec4gBn"
                "tx9yHNVajiP8qjDq+tLdL2+OjA2Zp1iT50pv94Ltcktk0SXpAefgz45tz/ewx06Wl/"
                "mtW3ncxjKGzMS9c6hZDQZm"
                "2eYKz3ZinT2Mt2ZX1bgb48Ln4cfthU/"
                "mDoznU6ULsfl35hx1oP+Mw19es0J2m17RK27dlHhiVu5C1YMPLFt/qw0e"
                "Ldxt71+1PRGiZe5qdv9iC/XvptZCsIVQFtoqi4uaj3URGgg4qF+L0kP5iPrzCz7a+FgB0qJ5tQ=="
                "'))",
                FileError::kNotASpreadsheet, "损坏"},
        // Every sheet claims 65,536 x 256 cells, which the reader would make up front.
        BadCase{"stated_size",
                "i = 0\n"
                "while d.find(b'\\x00\\x02\\x0e\\x00', i) >= 0:\n"
                "    i = d.find(b'\\x00\\x02\\x0e\\x00', i) + 4\n"
                "    struct.pack_into('<IIHH', d, i, 0, 65536, 0, 256)",
                FileError::kTooLarge, "单元格超过"}),
    [](const auto& info) { return std::string(info.param.name); });

// WPS's own files and older Word documents are asked for in the kind that is
// read, whatever they hold.
TEST_F(XlsList, OtherKindsAskToBeSavedAs) {
    struct Case {
        const char* name;
        const char* line;
    };
    for (const Case& c : {Case{"表.ET", "表.ET：WPS 表格，请另存为 .xlsx 后再导入"},
                          Case{"a.wps", "a.wps：WPS 文字文档，请另存为 .docx 后再导入"},
                          Case{"a.doc", "a.doc：旧版 Word 文档，请另存为 .docx 后再导入"}}) {
        const std::string path = dir_.write(c.name, "GB 1\r\n");
        const stdcheck::ListRead read = stdcheck::read_list_file(path);
        EXPECT_EQ(read.error, FileError::kSaveAs) << c.name;
        EXPECT_EQ(stdcheck::describe(read, c.name), c.line);
    }
}

}  // namespace
