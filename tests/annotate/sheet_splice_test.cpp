// New cells spliced into worksheet XML: where they go, what else changes in
// the text, and the sheets refused.
#include "annotate/sheet_splice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace annotate {
namespace {

const std::string kHead = R"(<worksheet xmlns="main">)";
const std::string kTail = "</worksheet>";

struct SpliceCase {
    const char* name;
    std::string data;  // between <worksheet> and </worksheet>
    std::map<int, std::vector<std::string>> rows;
    std::string expected;
};

std::string cell(const std::string& ref, const std::string& text, const std::string& p = "") {
    return "<" + p + "c r=\"" + ref + "\" t=\"inlineStr\"><" + p + "is><" + p + "t>" + text + "</" +
           p + "t></" + p + "is></" + p + "c>";
}

class SpliceTest : public ::testing::TestWithParam<SpliceCase> {};

TEST_P(SpliceTest, SplicesTheCellsIntoTheText) {
    const SpliceCase& c = GetParam();
    SheetCells cells;
    for (const auto& [row, texts] : c.rows)
        cells[row] = &texts;
    const SplicedSheet out = splice_sheet(kHead + c.data + kTail, cells);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.xml, kHead + c.expected + kTail);
}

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

TEST(SpliceTest, LeadingSpaceIsPreservedAndMalformedUtf8Replaced) {
    const std::vector<std::string> texts = {" a", "\xFF"};
    const SplicedSheet out = splice_sheet("<worksheet><sheetData/></worksheet>", {{1, &texts}});
    EXPECT_NE(out.xml.find(R"(<t xml:space="preserve"> a</t>)"), std::string::npos) << out.xml;
    EXPECT_NE(out.xml.find("<t>\xEF\xBF\xBD</t>"), std::string::npos) << out.xml;
}

TEST(SpliceTest, RefusesSheetsItCannotSpliceSafely) {
    const std::vector<std::string> texts = {"a"};
    const struct {
        const char* name;
        std::string xml;
        std::string error;
    } cases[] = {
        {"chart sheet", "<chartsheet><drawing/></chartsheet>", "holds no cells"},
        {"rows out of order",
         R"(<worksheet><sheetData><row r="3"/><row r="2"/></sheetData></worksheet>)",
         "out of order"},
        {"document type", "<!DOCTYPE w [<!ENTITY a \"b\">]><worksheet><sheetData/></worksheet>",
         "document type"},
        {"not XML", "<worksheet><sheetData>", "damaged"},
        {"UTF-16", std::string("\xFF\xFE<\0w\0", 6), "UTF-16"},
        {"no room",
         R"(<worksheet><sheetData><row r="1"><c r="XFD1"/></row></sheetData></worksheet>)",
         "no room"},
    };
    for (const auto& c : cases) {
        const SplicedSheet out = splice_sheet(c.xml, {{1, &texts}});
        EXPECT_NE(out.error.find(c.error), std::string::npos) << c.name << ": " << out.error;
        EXPECT_EQ(out.error.find('\n'), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace annotate
