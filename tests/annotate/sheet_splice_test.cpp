// Cells spliced into worksheet XML: where they go, what else changes in the
// text, and the sheets refused.
#include "annotate/sheet_splice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotate/cell_xml.h"
#include "annotate/sheet_scan.h"

namespace annotate {
namespace {

// The texts as inline cells right of the sheet's last used column, as new
// result columns go; an empty text gets no cell.
SplicedSheet splice_right(const std::string& xml,
                          const std::map<int, std::vector<std::string>>& rows) {
    // Any scan error comes back unchanged with empty XML, so a refused sheet never reaches
    // room_for or splice_sheet.
    const SheetScan scan = scan_sheet(xml);
    if (!scan.error.empty()) return {{}, scan.error};
    // The widest row sets how many new columns must fit. For example, rows {1: {x, y}, 2: {z}}
    // give a width of 2.
    std::size_t width = 0;
    for (const auto& [row, texts] : rows)
        width = std::max(width, texts.size());
    // room_for reports a non-empty reason when that many columns will not fit right of max_column.
    // The "no room" case, whose last cell is XFD1, is refused here.
    if (std::string why = room_for(scan, width); !why.empty()) return {{}, why};
    SheetEdits edits;
    for (const auto& [row, texts] : rows) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Columns are 1-based. In the first case the cell D2 makes max_column 4, so x and y
            // land in columns 5 and 6, which are E1 and F1.
            const int column = scan.max_column + 1 + static_cast<int>(i);
            // Edits are pushed in rising column order because i only grows. An empty string is
            // still recorded: at a column the sheet has, it removes the cell (column 4 in the
            // in-place test); at a new column nothing is written.
            edits[row].push_back(
                {column, texts[i].empty() ? "" : inline_cell(scan.prefix, row, column, texts[i])});
        }
    }
    // splice_sheet is given the same scan, so the text passed must be exactly the text that was
    // scanned.
    return splice_sheet(xml, scan, edits);
}

// Every case and every expected text shares these wrappers, so each case lists only the sheet
// body.
const std::string kHead = R"(<worksheet xmlns="main">)";
const std::string kTail = "</worksheet>";

// name becomes the generated test's name through the lambda at the end of the instantiation. rows
// maps a row number to its texts from left to right.
struct SpliceCase {
    const char* name;
    std::string data;  // between <worksheet> and </worksheet>
    std::map<int, std::vector<std::string>> rows;
    std::string expected;
};

// The exact form splice_right is expected to write: an inline string with no style attribute. p is
// an element prefix such as "x:", so prefixed sheets can be compared byte for byte.
std::string cell(const std::string& ref, const std::string& text, const std::string& p = "") {
    return "<" + p + "c r=\"" + ref + "\" t=\"inlineStr\"><" + p + "is><" + p + "t>" + text + "</" +
           p + "t></" + p + "is></" + p + "c>";
}

class SpliceTest : public ::testing::TestWithParam<SpliceCase> {};

TEST_P(SpliceTest, SplicesTheCellsIntoTheText) {
    const SpliceCase& c = GetParam();
    // Both the dimension and a touched row's spans widen to the new last column. In the first
    // case, A1:B2 becomes A1:F2 and row 1's 1:2 becomes 1:6. Row 2 gets no cells, so its 1:4
    // stays.
    const SplicedSheet out = splice_right(kHead + c.data + kTail, c.rows);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.xml, kHead + c.expected + kTail);
}

// Rows with no element are created in row order among the existing ones; rows that had no spans
// get none, and row 5's 1:1 becomes 1:2. Rows and cells with no r attribute are counted by
// position: the second row is 2 and the widest row ends at column 2, so the cell goes to C2.
// Escaping turns & < > into entities, a literal _x0041_ into _x005F_x0041_, a carriage return into
// &#13; and byte 01 into _x0001_.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SpliceTest,
    ::testing::Values(
        // <dimension> claims A1:B2; a cell in D2 is the last used column.
        SpliceCase{
            "RightOfTheLastCellNotTheDimension",
            R"(<dimension ref="A1:B2"/><sheetData><row r="1" spans="1:2"><c r="A1"><v>1</v></c></row>)"
            R"(<row r="2" spans="1:4"><c r="D2" s="3"/></row></sheetData>)",
            {{1, {"x", "y"}}},
            R"(<dimension ref="A1:F2"/><sheetData><row r="1" spans="1:6"><c r="A1"><v>1</v></c>)" +
                cell("E1", "x") + cell("F1", "y") +
                R"(</row><row r="2" spans="1:4"><c r="D2" s="3"/></row></sheetData>)"},
        SpliceCase{
            "SelfClosingRowOpens",
            R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row><row r="2" ht="30" /></sheetData>)",
            {{2, {"x"}}},
            R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row><row r="2" ht="30">)" +
                cell("B2", "x") + "</row></sheetData>"},
        SpliceCase{
            "MissingRowsGoInOrder",
            R"(<sheetData><row r="2"><c r="A2"><v>1</v></c></row><row r="5" spans="1:1"><c r="A5"><v>1</v></c></row></sheetData>)",
            {{1, {"a"}}, {3, {"c"}}, {4, {"d"}}, {5, {"e"}}, {9, {"i"}}},
            R"(<sheetData><row r="1">)" + cell("B1", "a") +
                R"(</row><row r="2"><c r="A2"><v>1</v></c></row><row r="3">)" + cell("B3", "c") +
                R"(</row><row r="4">)" + cell("B4", "d") +
                R"(</row><row r="5" spans="1:2"><c r="A5"><v>1</v></c>)" + cell("B5", "e") +
                R"(</row><row r="9">)" + cell("B9", "i") + "</row></sheetData>"},
        SpliceCase{"EmptySheetDataOpens",
                   "<sheetData/>",
                   {{1, {"a"}}},
                   R"(<sheetData><row r="1">)" + cell("A1", "a") + "</row></sheetData>"},
        SpliceCase{
            "PrefixedElementsKeepTheirPrefix",
            R"(<x:sheetData><x:row r="1"><x:c r="A1"><x:v>1</x:v></x:c></x:row></x:sheetData>)",
            {{1, {"a"}}, {2, {"b"}}},
            R"(<x:sheetData><x:row r="1"><x:c r="A1"><x:v>1</x:v></x:c>)" + cell("B1", "a", "x:") +
                R"(</x:row><x:row r="2">)" + cell("B2", "b", "x:") + "</x:row></x:sheetData>"},
        SpliceCase{
            "MergedRangeCountsAsUsed",
            R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData><mergeCells><mergeCell ref="A1:C1"/></mergeCells>)",
            {{1, {"a"}}},
            R"(<sheetData><row r="1"><c r="A1"><v>1</v></c>)" + cell("D1", "a") +
                R"(</row></sheetData><mergeCells><mergeCell ref="A1:C1"/></mergeCells>)"},
        SpliceCase{
            "CellsWithoutReferencesCountOn",
            R"(<sheetData><row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row></sheetData>)",
            {{2, {"a"}}},
            R"(<sheetData><row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c>)" +
                cell("C2", "a") + "</row></sheetData>"},
        SpliceCase{"CellsGoBeforeARowsExtLst",
                   R"(<sheetData><row r="1"><c r="A1"><v>1</v></c><extLst/></row></sheetData>)",
                   {{1, {"a"}}},
                   R"(<sheetData><row r="1"><c r="A1"><v>1</v></c>)" + cell("B1", "a") +
                       "<extLst/></row></sheetData>"},
        SpliceCase{"EmptyTextsGetNoCell",
                   R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>)",
                   {{1, {"", "b"}}, {2, {"", ""}}},
                   R"(<sheetData><row r="1"><c r="A1"><v>1</v></c>)" + cell("C1", "b") +
                       "</row></sheetData>"},
        SpliceCase{"TextsAreEscaped",
                   "<sheetData/>",
                   {{1, {"a&b<c>", "_x0041_", "1\r\n2\x01"}}},
                   R"(<sheetData><row r="1">)" + cell("A1", "a&amp;b&lt;c&gt;") +
                       cell("B1", "_x005F_x0041_") + cell("C1", "1&#13;\n2_x0001_") +
                       "</row></sheetData>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A result column the sheet has already: its cell replaced where it stands,
// a missing one put in column order, an emptied one gone, the user's cell
// after ours kept byte for byte.
TEST(SpliceTest, CellsAtExistingColumnsAreReplacedInPlace) {
    // The sheet already has result columns: C1 is an inline string with style 2, D1 a shared
    // string, and E1 the user's formula.
    const std::string xml =
        kHead +
        R"(<dimension ref="A1:D1"/><sheetData><row r="1" spans="1:4"><c r="A1"><v>1</v></c>)"
        R"(<c r="C1" s="2" t="inlineStr"><is><t>old</t></is></c><c r="D1" t="s"><v>7</v></c>)"
        R"(<c r="E1"><f>A1*2</f><v>2</v></c></row></sheetData>)" +
        kTail;
    const SheetScan scan = scan_sheet(xml);
    ASSERT_EQ(scan.error, "");
    // Column 2 has no cell, so B1 is inserted between A1 and C1. Column 3 replaces C1 whole,
    // dropping its s="2". Column 4's empty text removes D1. Column 6 goes after the untouched E1.
    // The dimension grows from A1:D1 to A1:F1.
    const SheetEdits edits{
        {1, {{2, cell("B1", "b")}, {3, cell("C1", "c")}, {4, ""}, {6, cell("F1", "f")}}}};
    // splice_sheet is called directly here, so the columns are taken as given rather than placed
    // right of max_column.
    const SplicedSheet out = splice_sheet(xml, scan, edits);
    EXPECT_EQ(
        out.xml,
        kHead +
            R"(<dimension ref="A1:F1"/><sheetData><row r="1" spans="1:6"><c r="A1"><v>1</v></c>)" +
            cell("B1", "b") + cell("C1", "c") + R"(<c r="E1"><f>A1*2</f><v>2</v></c>)" +
            cell("F1", "f") + "</row></sheetData>" + kTail);
}

// Widths go to columns the sheet's <cols> leave out, in order among its
// <col>s, or in a <cols> of their own just before the data; a <col> that
// covers the column (a format, or hiding, for every column right of the
// register's) is split around it, the column shown.
TEST(SpliceTest, NewColumnsGetWidthsWhereTheSchemaWantsThem) {
    // The <col> expected for column 2 at width 12.5, marked customWidth.
    const std::string col = R"(<col min="2" max="2" width="12.5" customWidth="1"/>)";
    const struct {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"no cols", R"(<sheetFormatPr defaultRowHeight="15"/><sheetData/>)",
         R"(<sheetFormatPr defaultRowHeight="15"/><cols>)" + col + "</cols><sheetData/>"},
        {"cols before and after",
         R"(<cols><col min="1" max="1" width="9"/><col min="5" max="9" width="3"/></cols><sheetData/>)",
         R"(<cols><col min="1" max="1" width="9"/>)" + col +
             R"(<col min="5" max="9" width="3"/></cols><sheetData/>)"},
        {"covered",
         R"(<cols><col min="1" max="3" width="9" hidden="1" style="4"/></cols><sheetData/>)",
         R"(<cols><col min="1" max="1" width="9" hidden="1" style="4"/>)"
         R"(<col min="2" max="2" width="12.5" style="4" customWidth="1"/>)"
         R"(<col min="3" max="3" width="9" hidden="1" style="4"/></cols><sheetData/>)"},
        {"covered at its end", R"(<cols><col min="1" max="2" width="9"></col></cols><sheetData/>)",
         R"(<cols><col min="1" max="1" width="9"></col>)"
         R"(<col min="2" max="2" width="12.5" customWidth="1"></col></cols><sheetData/>)"},
    };
    // Each case splices no cells and sets only a width for column 2, passed as the fourth
    // argument.
    for (const auto& c : cases) {
        const std::string xml = kHead + c.before + kTail;
        const SheetScan scan = scan_sheet(xml);
        ASSERT_EQ(scan.error, "") << c.name;
        // In "covered", the 1–3 range is split into 1, 2 and 3. The new column-2 entry keeps style
        // 4 but not hidden, and takes the new width. In "covered at its end", the split keeps the
        // element's open-and-close form.
        EXPECT_EQ(splice_sheet(xml, scan, {}, {{2, 12.5}}).xml, kHead + c.after + kTail) << c.name;
    }
    // The <cols> goes before an empty <sheetData/> that opens for new rows.
    const std::string xml = kHead + "<sheetData/>" + kTail;
    // Cells and widths in one call: the self-closing <sheetData/> is opened for row 1, and the new
    // <cols> still goes before it.
    const SplicedSheet out =
        splice_sheet(xml, scan_sheet(xml), {{1, {{2, cell("B1", "b")}}}}, {{2, 12.5}});
    EXPECT_EQ(out.xml, kHead + "<cols>" + col + R"(</cols><sheetData><row r="1">)" +
                           cell("B1", "b") + "</row></sheetData>" + kTail);
}

TEST(SpliceTest, LeadingSpaceIsPreservedAndMalformedUtf8Replaced) {
    // This worksheet element has no namespace, and scanning still succeeds, because both texts are
    // written.
    const SplicedSheet out =
        splice_right("<worksheet><sheetData/></worksheet>", {{1, {" a", "\xFF"}}});
    // A text starting with a space is marked xml:space="preserve" so the space survives.
    EXPECT_NE(out.xml.find(R"(<t xml:space="preserve"> a</t>)"), std::string::npos) << out.xml;
    // The invalid byte FF is replaced by U+FFFD, whose UTF-8 form is EF BF BD.
    EXPECT_NE(out.xml.find("<t>\xEF\xBF\xBD</t>"), std::string::npos) << out.xml;
}

// Each case goes through splice_right with one text on row 1. The refusals cover a chartsheet,
// rows numbered backwards, a DOCTYPE with an entity, unclosed XML, UTF-16 input, and a sheet
// already full to the right.
TEST(SpliceTest, RefusesSheetsItCannotSpliceSafely) {
    const struct {
        const char* name;
        std::string xml;
        std::string error;
    } cases[] = {
        {"chart sheet", "<chartsheet><drawing/></chartsheet>", "没有单元格"},
        {"rows out of order",
         R"(<worksheet><sheetData><row r="3"/><row r="2"/></sheetData></worksheet>)", "次序颠倒"},
        {"document type", "<!DOCTYPE w [<!ENTITY a \"b\">]><worksheet><sheetData/></worksheet>",
         "文档类型声明"},
        {"not XML", "<worksheet><sheetData>", "已损坏"},
        {"UTF-16", std::string("\xFF\xFE<\0w\0", 6), "UTF-16"},
        {"no room",
         R"(<worksheet><sheetData><row r="1"><c r="XFD1"/></row></sheetData></worksheet>)",
         "放不下"},
    };
    for (const auto& c : cases) {
        const SplicedSheet out = splice_right(c.xml, {{1, {"a"}}});
        // The reason must contain the case's fragment and fit on one line.
        EXPECT_NE(out.error.find(c.error), std::string::npos) << c.name << ": " << out.error;
        EXPECT_EQ(out.error.find('\n'), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace annotate
