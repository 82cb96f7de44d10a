// A register's filter and print once result columns are added: which ranges
// reach them, and the page set-up chosen so that they print legibly.
#include <gtest/gtest.h>

#include <string>

#include "annotate/sheet_print.h"
#include "annotate/sheet_scan.h"
#include "annotate/text_edits.h"

namespace annotate {
namespace {

TEST(SheetPrint, RangesEndingAtTheRegistersLastColumnReachTheResults) {
    const struct {
        const char* formula;
        const char* widened;  // from column D on, to H; "" for none
    } cases[] = {
        {"'外来,清单'!$A$1:$D$9", "'外来,清单'!$A$1:$H$9"},
        {"Sheet1!$A:$D", "Sheet1!$A:$H"},
        {"A2:D6", "A2:H6"},
        {"S!$A$1:$B$2,S!$C$1:$E$5", "S!$A$1:$B$2,S!$C$1:$H$5"},
        {"S!$A$1:$C$9", ""},  // ends before the register's last column
        {"S!$A$1:$J$9", ""},  // reaches past the results already
        {"S!$1:$2", ""},      // rows
    };
    for (const auto& c : cases)
        EXPECT_EQ(widened_formula(c.formula, 4, 8), c.widened) << c.formula;
}

// A register of five default columns on A4, one result column or three of
// them 40 or 60 characters wide after it, titled on row 1.
TEST(SheetPrint, ThePrintTakesTheResultsInLegibly) {
    const std::string fit = R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)";
    const std::string data = R"(<sheetData><row r="1"><c r="E1"/></row></sheetData>)";
    const std::string filter = R"(<autoFilter ref="A1:E1"/>)";
    const std::string margins = R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75"/>)";
    const auto setup = [](const std::string& attributes) {
        return "<pageSetup paperSize=\"9\"" + attributes + "/>";
    };
    const ColumnWidths two{{6, 40}, {7, 40}};
    const ColumnWidths three{{6, 60}, {7, 60}, {8, 60}};
    const struct {
        const char* name;
        std::string sheet;  // the worksheet's children
        ColumnWidths widths;
        std::string framed;  // "" when it stays as it was
    } cases[] = {
        // Upright, one page wide: 73% of its size; lying down, whole.
        {"fitted_lies_down", fit + data + margins + setup(R"( fitToHeight="0")"), two,
         fit + data + margins + setup(R"( fitToHeight="0" orientation="landscape")")},
        // Lying down it would print at 62%: two pages wide, upright as it was.
        {"fitted_goes_two_pages_wide", fit + data + margins + setup(R"( fitToHeight="0")"), three,
         fit + data + margins + setup(R"( fitToHeight="0" fitToWidth="2")")},
        {"fitted_without_a_set_up", fit + data + margins + "<headerFooter/>", two,
         fit + data + margins + R"(<pageSetup orientation="landscape"/><headerFooter/>)"},
        // Not fitted: two pages across upright, one lying down.
        {"at_its_scale_lies_down", data + margins + setup(R"( orientation="portrait")"), two,
         data + margins + setup(R"( orientation="landscape")")},
        {"at_its_scale_lying_down_already", data + margins + setup(R"( orientation="landscape")"),
         two, ""},
        {"narrow_results", fit + data + margins + setup(""), {{6, 8}}, ""},
        // The filter is headed by the titles: it reaches over the results.
        {"filtered", data + filter + margins + setup(R"( orientation="landscape")"), two,
         data + R"(<autoFilter ref="A1:G1"/>)" + margins + setup(R"( orientation="landscape")")},
    };
    for (const auto& c : cases) {
        const std::string xml = "<worksheet>" + c.sheet + "</worksheet>";
        const SheetScan scan = scan_sheet(xml);
        ASSERT_EQ(scan.error, "") << c.name;
        const int last = c.widths.rbegin()->first;
        const SheetFrame frame = frame_sheet(xml, scan, {1, 5, last, c.widths, {}, {}});
        std::string out;
        ASSERT_TRUE(apply_edits(xml, frame.edits, out)) << c.name;
        EXPECT_EQ(out, c.framed.empty() ? xml : "<worksheet>" + c.framed + "</worksheet>")
            << c.name;
    }
}

// The names the workbook keeps the filter and print area under follow the
// sheet's: the print area only when it reached the register's last column.
TEST(SheetPrint, TheFilterAndPrintAreaNamesFollow) {
    const std::string xml = R"(<worksheet><sheetData><row r="2"><c r="E2"/></row></sheetData>)"
                            R"(<autoFilter ref="A2:E9"/></worksheet>)";
    const SheetScan scan = scan_sheet(xml);
    const struct {
        const char* name;
        const char* print_area;
        const char* widened;
    } cases[] = {
        {"to_the_last_column", "'清单'!$A$1:$E$9", "'清单'!$A$1:$G$9"},
        {"short_of_it", "'清单'!$A$1:$C$9", ""},
    };
    for (const auto& c : cases) {
        const SheetFrame frame =
            frame_sheet(xml, scan, {2, 5, 7, {{6, 8}, {7, 8}}, c.print_area, "'清单'!$A$2:$E$9"});
        EXPECT_EQ(frame.print_area, c.widened) << c.name;
        EXPECT_EQ(frame.filter_name, "'清单'!$A$2:$G$9") << c.name;
    }
    // Headed by another row than the titles', the filter stays.
    const SheetFrame other = frame_sheet(xml, scan, {1, 5, 7, {{6, 8}, {7, 8}}, {}, "x!$A$2:$E$9"});
    EXPECT_TRUE(other.edits.empty());
    EXPECT_EQ(other.filter_name, "");
}

}  // namespace
}  // namespace annotate
