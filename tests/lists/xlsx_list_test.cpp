// XLSX workbooks written by an independent writer: the first sheet's number
// column, every kind of cell, and archives that must be refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/xlsx_list.h"
#include "tests/lists/list_fixtures.h"

namespace {

using listtest::gbk;

// One accepted workbook: a Python script that writes the file to `out`, and the values expected
// from the number column of the first sheet, in GBK.
struct XlsxCase {
    const char* name;
    const char* script;                // writes `out`; see kPythonHelpers
    std::vector<std::string> numbers;  // GBK
    friend void PrintTo(const XlsxCase& c, std::ostream* os) { *os << c.name; }
};

// gtest builds a fresh fixture per case, so each script writes into its own TempDir.
class XlsxList : public ::testing::TestWithParam<XlsxCase> {
  protected:
    listtest::TempDir dir_;
};

// python_file runs the script and returns the written bytes. An empty result stops the test before
// the reader ever sees it.
TEST_P(XlsxList, ReadsTheFirstSheetsNumberColumn) {
    const std::string bytes = listtest::python_file(dir_, "book.xlsx", GetParam().script);
    ASSERT_FALSE(bytes.empty());
    const stdcheck::ListRead read = stdcheck::read_xlsx_list(bytes);
    // describe turns a failed read into its one-line message, so a refusal shows why in the test
    // output.
    ASSERT_TRUE(read.ok()) << stdcheck::describe(read, "book.xlsx");
    EXPECT_EQ(read.numbers(), GetParam().numbers);
}

// Values become text as follows. Whole numbers lose ".0", so 50001.0 gives "50001". 1e20 is
// written out in full while 1e-7 becomes "1e-07". Booleans become TRUE and FALSE, and a character
// GBK lacks, such as the Hangul one, becomes "?". A header is matched after trimming ordinary and
// ideographic spaces. Empty and blank cells give no entry, and with no header the first column is
// used.
INSTANTIATE_TEST_SUITE_P(
    Openpyxl, XlsxList,
    ::testing::Values(XlsxCase{"strings",
                               R"PY(
import openpyxl
wb = openpyxl.Workbook()
for v in ['GB/T50001-2010', 'JGJ/T 98-2010', '建筑€', '한']:
    wb.active.append([v])
wb.save(out)
)PY",
                               {"GB/T50001-2010", "JGJ/T 98-2010", gbk("建筑€"), "?"}},
                      XlsxCase{"numbers_and_booleans",
                               R"PY(
import openpyxl
wb = openpyxl.Workbook()
for v in [50001, 50001.0, 3.25, 0.1, -7, 1e20, 1e-7, True, False]:
    wb.active.append([v])
wb.save(out)
)PY",
                               {"50001", "50001", "3.25", "0.1", "-7", "100000000000000000000",
                                "1e-07", "TRUE", "FALSE"}},
                      XlsxCase{"header_not_first_and_empty_cells",
                               R"PY(
import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(['序号', '名称', ' 标准编号　'])
ws.append([1, 'a', 'GB 1'])
ws.append([2, 'b', None])
ws.append([3, 'c', '   '])
ws['C9'] = 'GB 9'
wb.save(out)
)PY",
                               {"GB 1", "GB 9"}},
                      XlsxCase{"no_header_first_column",
                               R"PY(
import openpyxl
wb = openpyxl.Workbook()
wb.active.append(['GB 1', '名称'])
wb.active.append(['GB 2', 'x'])
wb.save(out)
)PY",
                               {"GB 1", "GB 2"}},
                      XlsxCase{"header_in_a_later_row",
                               R"PY(
import openpyxl
wb = openpyxl.Workbook()
wb.active['B3'] = '待查标准编号'
wb.active['A4'] = '编号'
wb.active['B4'] = 'GB 4'
wb.save(out)
)PY",
                               {"GB 4"}},
                      XlsxCase{"second_sheet_ignored",
                               R"PY(
import openpyxl
wb = openpyxl.Workbook()
wb.active.append(['GB 1'])
wb.create_sheet('other').append(['not this'])
wb.save(out)
)PY",
                               {"GB 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// These cases write the package XML directly to reach forms openpyxl does not produce. Rich-text
// runs are joined and phonetic rPh text left out, and _x000D_ becomes a carriage return. Other
// forms include inline strings and a formula's cached value. An error value is kept as text, while
// a formula cell with no value gives nothing. Sheet order follows the workbook, not part names,
// and cells without r follow on from the previous column. Namespace prefixes, absolute targets and
// ZIP64 end records are also covered.
INSTANTIATE_TEST_SUITE_P(Handmade, XlsxList,
                         ::testing::Values(XlsxCase{"shared_strings_with_runs_and_guides",
                                                    R"PY(
write_zip(handmade([('sheet1.xml',
    '<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
    '<row r="2"><c r="A2" t="s"><v>1</v></c></row>'
    '<row r="3"><c r="A3" t="s"><v>2</v></c></row>')],
    shared='<si><t>标准编号</t></si>'
           '<si><r><rPr><b/></rPr><t xml:space="preserve">GB/T </t></r><r><t>50001</t></r>'
           '<rPh sb="0" eb="1"><t>x</t></rPh></si>'
           '<si><t>a_x000D_b</t></si>'))
)PY",
                                                    {"GB/T 50001", "a\rb"}},
                                           XlsxCase{"inline_strings",
                                                    R"PY(
write_zip(handmade([('sheet1.xml',
    '<row r="1"><c r="A1" t="inlineStr"><is><t>GB 1</t></is></c></row>'
    '<row r="2"><c r="A2" t="inlineStr"><is><r><t>GB </t></r><r><t>2</t></r></is></c></row>')]))
)PY",
                                                    {"GB 1", "GB 2"}},
                                           XlsxCase{"number_forms_and_other_types",
                                                    R"PY(
write_zip(handmade([('sheet1.xml',
    '<row r="1"><c r="A1"><v>50001.0</v></c></row>'
    '<row r="2"><c r="A2"><v>5.0001E4</v></c></row>'
    '<row r="3"><c r="A3"><v>-0</v></c></row>'
    '<row r="4"><c r="A4" t="str"><f>A1</f><v>GB 4</v></c></row>'
    '<row r="5"><c r="A5" t="e"><v>#N/A</v></c></row>'
    '<row r="6"><c r="A6"><f>A1</f></c></row>'
    '<row r="7"><c r="A7"><v>not a number</v></c></row>')]))
)PY",
                                                    {"50001", "50001", "0", "GB 4", "#N/A",
                                                     "not a number"}},
                                           XlsxCase{"first_sheet_as_the_workbook_orders",
                                                    R"PY(
write_zip(handmade([('b.xml', '<row r="1"><c r="A1" t="inlineStr"><is><t>from b</t></is></c></row>'),
                    ('a.xml', '<row r="1"><c r="A1" t="inlineStr"><is><t>from a</t></is></c></row>')]))
)PY",
                                                    {"from b"}},
                                           // The write-back finds the sheet the same way,
                                           // so both take the first part named.
                                           XlsxCase{"sheet_id_named_twice_takes_the_first_part",
                                                    R"PY(
p = handmade([('a.xml', '<row r="1"><c r="A1" t="inlineStr"><is><t>from a</t></is></c></row>'),
              ('b.xml', '<row r="1"><c r="A1" t="inlineStr"><is><t>from b</t></is></c></row>')])
p['xl/_rels/workbook.xml.rels'] = p['xl/_rels/workbook.xml.rels'].replace('"rIdS1"', '"rIdS0"')
write_zip(p)
)PY",
                                                    {"from a"}},
                                           XlsxCase{"cells_without_references_follow_on",
                                                    R"PY(
write_zip(handmade([('sheet1.xml',
    '<row><c/><c t="inlineStr"><is><t>x</t></is></c><c t="inlineStr"><is><t>标准号</t></is></c></row>'
    '<row><c><v>1</v></c><c r="C2" t="inlineStr"><is><t>GB 2</t></is></c></row>')]))
)PY",
                                                    {"GB 2"}},
                                           XlsxCase{"prefixed_elements_and_absolute_targets",
                                                    R"PY(
p = handmade([('sheet1.xml', '')])
p['xl/worksheets/sheet1.xml'] = ('<x:worksheet xmlns:x="http://schemas.openxmlformats.org/'
    'spreadsheetml/2006/main"><x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is>'
    '<x:t>GB 1</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>')
p['xl/_rels/workbook.xml.rels'] = p['xl/_rels/workbook.xml.rels'].replace(
    'Target="worksheets/', 'Target="/xl/worksheets/')
write_zip(p)
)PY",
                                                    {"GB 1"}},
                                           XlsxCase{"zip64_end_records",
                                                    R"PY(
import zipfile
zipfile.ZIP_FILECOUNT_LIMIT = 0  # the writer then adds the ZIP64 end records
write_zip(handmade([('sheet1.xml',
    '<row r="1"><c r="A1" t="inlineStr"><is><t>GB 1</t></is></c></row>')]))
data = bytearray(open(out, 'rb').read())
end = data.rfind(b'PK\x05\x06')
data[end + 8:end + 12] = b'\xff' * 4  # counts left to the ZIP64 record, as large archives have
open(out, 'wb').write(data)
)PY",
                                                    {"GB 1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// One refused package: a script that writes the bytes or, when script is empty, the literal bytes;
// the FileError expected; and a fragment the detail must contain, where "" matches any detail.
struct RefusedXlsx {
    const char* name;
    std::string script;  // "" for the bytes in `bytes`
    std::string bytes;
    stdcheck::FileError error;
    const char* detail;  // a part of the detail
    friend void PrintTo(const RefusedXlsx& c, std::ostream* os) { *os << c.name; }
};

class XlsxRefused : public ::testing::TestWithParam<RefusedXlsx> {
  protected:
    listtest::TempDir dir_;
};

// The script runs only when one is given. The "empty" case has an empty script and empty bytes, so
// the reader is handed zero bytes.
TEST_P(XlsxRefused, SaysWhy) {
    const RefusedXlsx& c = GetParam();
    const std::string bytes =
        !c.script.empty() ? listtest::python_file(dir_, "book.xlsx", c.script) : c.bytes;
    const stdcheck::ListRead read = stdcheck::read_xlsx_list(bytes);
    // The detail is streamed on failure so a wrong error code still shows what the reader said.
    EXPECT_EQ(read.error, c.error) << read.detail;
    // HasSubstr pins only the part of the message naming the cause, leaving the rest of the
    // wording free.
    EXPECT_THAT(read.detail, ::testing::HasSubstr(c.detail));
    // As with text lists, a refused workbook must yield no entries at all.
    EXPECT_TRUE(read.entries.empty());
}

// A valid 200-row workbook used as the base that later cases damage, by cutting it in half or by
// setting the encryption flag.
constexpr const char* kOpenpyxlBook = R"PY(
import openpyxl
wb = openpyxl.Workbook()
for i in range(200):
    wb.active.append(['GB %d' % i])
wb.save(out)
)PY";

// A sheet that unpacks to 300 MiB of spaces inside its sheetData: valid XML
// all the way, so only the unpacked-size cap can stop it.
constexpr const char* kBomb = R"PY(
def spaces():
    yield b'<worksheet><sheetData>'
    for _ in range(300):
        yield b' ' * (1 << 20)
    yield b'</sheetData></worksheet>'
parts = handmade([('sheet1.xml', '')])
del parts['xl/worksheets/sheet1.xml']
write_zip(parts, ('xl/worksheets/sheet1.xml', spaces()))
)PY";

// An archive of 100 bytes standing in for the entries' data, then
// `directory`, then end records claiming `entries`. With `zip64` the claim is
// in the ZIP64 record and the classic record's fields are all ones, as
// writers leave them.
constexpr const char* kEndRecords = R"PY(
def end_records(directory, entries, zip64=False):
    data = b'\xAB' * 100
    at = len(data)
    data += directory
    size = len(directory)
    if zip64:
        record = len(data)
        data += struct.pack('<4sQHHLLQQQQ', b'PK\6\6', 44, 45, 45, 0, 0, entries, entries, size, at)
        data += struct.pack('<4sLQL', b'PK\6\7', 0, record, 1)
        entries, size, at = 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF
    data += struct.pack('<4sHHHHLLH', b'PK\5\6', 0, 0, entries, entries, size, at, 0)
    open(out, 'wb').write(data)
)PY";

// Worked number: one shared string of 65,536 bytes ('GB' times 32768), taken by 4,097 cells, comes
// to 268,500,992 bytes of cell text. The expected detail cites a 16 MiB cell-text cap, which such
// cells pass after 257 of them. The entry cases put 10,001, or a ZIP64 claim of 2^32+1, against
// the 10,000 limit. "bomb_claiming_to_be_small" shows the 256 MiB cap counts bytes actually
// inflated, not the declared size. "full_sheet" has 1,048,576 rows, past the 1,000,000-cell cap.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxRefused,
    ::testing::Values(
        RefusedXlsx{"empty", "", "", stdcheck::FileError::kNotASpreadsheet, "空文件"},
        RefusedXlsx{"binary_garbage", "", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
                    stdcheck::FileError::kNotASpreadsheet, ""},
        RefusedXlsx{"truncated",
                    std::string(kOpenpyxlBook) + "data = open(out, 'rb').read()\n"
                                                 "open(out, 'wb').write(data[:len(data) // 2])\n",
                    "", stdcheck::FileError::kNotASpreadsheet, ""},
        RefusedXlsx{"encryption_flag", std::string(kOpenpyxlBook) + "set_flag(1)\n", "",
                    stdcheck::FileError::kNotASpreadsheet, "已加密"},
        RefusedXlsx{"damaged_deflate_data", R"PY(
write_zip(handmade([('sheet1.xml', ''.join('<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (i, i, i)
                                          for i in range(1, 2000)))]))
data = bytearray(open(out, 'rb').read())
at = data.find(b'xl/worksheets/sheet1.xml') + 200
data[at:at + 64] = bytes(64)
open(out, 'wb').write(data)
)PY",
                    "", stdcheck::FileError::kNotASpreadsheet, "xl/worksheets/sheet1.xml 已损坏"},
        RefusedXlsx{"no_sheet", R"PY(
p = handmade([])
write_zip(p)
)PY",
                    "", stdcheck::FileError::kNotASpreadsheet, "没有工作表"},
        RefusedXlsx{"sheet_missing_from_archive", R"PY(
p = handmade([('sheet1.xml', '')])
del p['xl/worksheets/sheet1.xml']
write_zip(p)
)PY",
                    "", stdcheck::FileError::kNotASpreadsheet, "缺少 xl/worksheets/sheet1.xml"},
        RefusedXlsx{"broken_xml", R"PY(
write_zip(handmade([('sheet1.xml', '<row r="1"><c r="A1"><v>1</v></row>')]))
)PY",
                    "", stdcheck::FileError::kNotASpreadsheet, "xl/worksheets/sheet1.xml 已损坏"},
        RefusedXlsx{"document_type_declaration", R"PY(
p = handmade([('sheet1.xml', '')])
p['xl/worksheets/sheet1.xml'] = ('<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "GB">]>'
    '<worksheet><sheetData><row><c t="inlineStr"><is><t>&a;</t></is></c></row></sheetData></worksheet>')
write_zip(p)
)PY",
                    "", stdcheck::FileError::kNotASpreadsheet, "文档类型声明"},
        RefusedXlsx{"shared_string_out_of_range", R"PY(
write_zip(handmade([('sheet1.xml', '<row r="1"><c r="A1" t="s"><v>5</v></c></row>')],
                   shared='<si><t>only</t></si>'))
)PY",
                    "", stdcheck::FileError::kNotASpreadsheet, "共享字符串"},
        // A small part handed out many times over: 4,097 cells of 64 KiB each
        // would come to 256 MiB, far past what the workbook unpacks to.
        RefusedXlsx{"shared_string_taken_past_the_cap", R"PY(
rows = ''.join('<row r="%d"><c r="A%d" t="s"><v>0</v></c></row>' % (r, r) for r in range(1, 4098))
write_zip(handmade([('sheet1.xml', rows)], shared='<si><t>%s</t></si>' % ('GB' * 32768)))
)PY",
                    "", stdcheck::FileError::kTooLarge, "单元格文字超过 16 MiB"},
        // expat holds every open element, so depth alone would cost memory.
        RefusedXlsx{"deep_nesting", R"PY(
write_zip(handmade([('sheet1.xml', '<row r="1">' + '<x>' * 100000)]))
)PY",
                    "", stdcheck::FileError::kNotASpreadsheet, "元素嵌套超过 256 层"},
        RefusedXlsx{"too_many_entries", R"PY(
p = handmade([('sheet1.xml', '')])
for i in range(10001):
    p['pad/%d' % i] = ''
write_zip(p)
)PY",
                    "", stdcheck::FileError::kTooLarge, "条目"},
        // The directories below are garbage past what the check reads, so only
        // a refusal made before libzip reads them can name the entries.
        RefusedXlsx{"end_record_claims_too_many_entries",
                    std::string(kEndRecords) + "end_records(b'\\xAB' * 200, 10001)\n", "",
                    stdcheck::FileError::kTooLarge, "条目超过 10000 个"},
        RefusedXlsx{"zip64_end_record_claims_too_many_entries",
                    std::string(kEndRecords) + "end_records(b'\\xAB' * 200, (1 << 32) + 1, True)\n",
                    "", stdcheck::FileError::kTooLarge, "条目超过 10000 个"},
        // libzip reads on past a count that wrapped at 16 bits while the
        // directory holds more entries.
        RefusedXlsx{"directory_longer_than_its_count",
                    std::string(kEndRecords) +
                        "end_records((b'PK\\1\\2' + bytes(42)) * 10001 + b'\\xAB' * 46, 0)\n",
                    "", stdcheck::FileError::kTooLarge, "条目超过 10000 个"},
        RefusedXlsx{"bomb", kBomb, "", stdcheck::FileError::kTooLarge, "解压后超过 256 MiB"},
        RefusedXlsx{"bomb_claiming_to_be_small",
                    std::string(kBomb) + "claim_size('xl/worksheets/sheet1.xml', 1000)\n", "",
                    stdcheck::FileError::kTooLarge, "解压后超过 256 MiB"},
        RefusedXlsx{"full_sheet", R"PY(
def rows():
    yield b'<worksheet><sheetData>'
    batch = []
    for r in range(1, 1048577):
        batch.append('<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (r, r, r))
        if len(batch) == 65536:
            yield ''.join(batch).encode()
            batch = []
    yield ''.join(batch).encode() + b'</sheetData></worksheet>'
parts = handmade([('sheet1.xml', '')])
del parts['xl/worksheets/sheet1.xml']
write_zip(parts, ('xl/worksheets/sheet1.xml', rows()))
)PY",
                    "", stdcheck::FileError::kTooManyEntries, "超过 1,000,000 个编号列单元格"}),
    [](const auto& info) { return std::string(info.param.name); });

// Registers as people keep them: a cover before the register, a register in
// several sheets, sheets asked for by name.
struct SheetsCase {
    const char* name;
    // An empty list means no sheet is named, so the reader picks every register sheet itself.
    std::vector<std::string> wanted;  // --sheet
    std::vector<std::string> places;  // of the entries read, in order
    std::vector<std::string> taken;   // the sheets ListRead::sheets says were taken
    friend void PrintTo(const SheetsCase& c, std::ostream* os) { *os << c.name; }
};

// A cover naming a standard in a sentence; two register sheets under a title
// row and a header; a 说明 sheet with numbers in prose; a plain list of
// numbers without a header.
constexpr const char* kRegisterBook = R"PY(
import openpyxl
wb = openpyxl.Workbook()
cover = wb.active
cover.title = '封面'
cover.append(['外来文件清单'])
cover.append(['本清单依据 GB/T 19001-2016 编制'])
for title, numbers in (('国家标准', ['GB 50016-2014', 'GB/T 50001-2017', 'GB 50011-2010']),
                       ('地方标准', ['DB11/T 1234-2015', 'DB11/T 5678-2016'])):
    ws = wb.create_sheet(title)
    ws.append([title + '清单'])
    ws.append(['序号', '标准编号', '标准名称'])
    for i, n in enumerate(numbers, 1):
        ws.append([i, n, '名称'])
wb.create_sheet('说明').append(['GB 50300-2013 与 GB 50204-2015 见第3条'])
wb.save(out)
)PY";

// Each case gets a fresh fixture and so its own TempDir for the workbook script.
class XlsxSheets : public ::testing::TestWithParam<SheetsCase> {
  protected:
    listtest::TempDir dir_;
};

// The same four-sheet workbook is read with each case's wanted names. The checks are the order of
// places, which summaries are marked taken, and header_row 2, since a title row sits above each
// header.
TEST_P(XlsxSheets, TakesTheRegisterSheets) {
    const std::string bytes = listtest::python_file(dir_, "book.xlsx", kRegisterBook);
    ASSERT_FALSE(bytes.empty());
    const stdcheck::ListRead read = stdcheck::read_xlsx_list(bytes, GetParam().wanted);
    ASSERT_TRUE(read.ok()) << stdcheck::describe(read, "book.xlsx");
    std::vector<std::string> places, taken;
    for (const stdcheck::ListEntry& e : read.entries) {
        places.push_back(e.place);
        // A place is the sheet name, "!", then the cell. For example, "国家标准!B3" is column B, the
        // row after the header on row 2.
        EXPECT_EQ(e.place.substr(0, e.sheet.size() + 1), e.sheet + "!") << e.place;
    }
    // sheets holds a summary for each sheet read, and only those flagged taken are collected.
    for (const stdcheck::SheetSummary& s : read.sheets)
        if (s.taken) taken.push_back(s.name);
    EXPECT_EQ(places, GetParam().places);
    EXPECT_EQ(taken, GetParam().taken);
    // Both register sheets put their header on row 2, so header_row is 2 whichever of them is
    // read.
    EXPECT_EQ(read.header_row, 2);
}

// With no names, both register sheets are read, while the cover and 说明 sheets are skipped, since
// their numbers sit inside sentences. Naming the sheets in reverse still yields the entries in
// workbook order.
INSTANTIATE_TEST_SUITE_P(
    Openpyxl, XlsxSheets,
    ::testing::Values(
        SheetsCase{"cover_and_prose_skipped_every_register_read",
                   {},
                   {"国家标准!B3", "国家标准!B4", "国家标准!B5", "地方标准!B3", "地方标准!B4"},
                   {"国家标准", "地方标准"}},
        SheetsCase{"one_sheet_by_name", {"地方标准"}, {"地方标准!B3", "地方标准!B4"}, {"地方标准"}},
        SheetsCase{"named_sheets_in_the_workbooks_order",
                   {"地方标准", "国家标准"},
                   {"国家标准!B3", "国家标准!B4", "国家标准!B5", "地方标准!B3", "地方标准!B4"},
                   {"国家标准", "地方标准"}}),
    [](const auto& info) { return std::string(info.param.name); });

// No sheet has a header, so the sheet with the most recognized numbers is the list. The cover
// counts 1, from its sentence, and 清单 counts 2, so only 清单 is read.
TEST(XlsxSheetsWithoutHeader, TheSheetWithTheMostNumbersIsTheList) {
    listtest::TempDir dir;
    const std::string bytes = listtest::python_file(dir, "book.xlsx", R"PY(
import openpyxl
wb = openpyxl.Workbook()
wb.active.title = '封面'
wb.active.append(['本清单依据 GB/T 19001-2016 编制'])
ws = wb.create_sheet('清单')
for n in ['GB 50016-2014', 'GB 50011-2010']:
    ws.append([n])
wb.save(out)
)PY");
    const stdcheck::ListRead read = stdcheck::read_xlsx_list(bytes);
    ASSERT_TRUE(read.ok()) << stdcheck::describe(read, "book.xlsx");
    EXPECT_EQ(read.numbers(), (std::vector<std::string>{"GB 50016-2014", "GB 50011-2010"}));
    // The summaries still cover both sheets, the cover with its count of 1 and not taken.
    ASSERT_EQ(read.sheets.size(), 2u);
    EXPECT_EQ(read.sheets[0].numbers, 1u);
    EXPECT_FALSE(read.sheets[0].taken);
    EXPECT_EQ(read.sheets[1].numbers, 2u);
}

// One unknown name among those wanted fails the whole read, even though 国家标准 exists. The error is
// kNoSuchSheet and there are no entries.
TEST(XlsxSheetsByName, AnUnknownNameIsRefusedNamingTheSheets) {
    listtest::TempDir dir;
    const std::string bytes = listtest::python_file(dir, "book.xlsx", kRegisterBook);
    const stdcheck::ListRead read = stdcheck::read_xlsx_list(bytes, {"国家标准", "省标"});
    EXPECT_EQ(read.error, stdcheck::FileError::kNoSuchSheet);
    EXPECT_TRUE(read.entries.empty());
    // The message quotes the missing name, then lists every sheet in workbook order.
    EXPECT_EQ(stdcheck::describe(read, "book.xlsx"),
              "无法读取 book.xlsx：没有名为“省标”的工作表，工作簿里有：“封面”、“国家标准”、"
              "“地方标准”、“说明”");
}

}  // namespace
