// The three export formats, each read back by a reader that shares nothing
// with its writer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "export/export.h"
#include "tests/support/export_support.h"

namespace {

using exporttest::cell_name;
using exporttest::Shown;
using stdcheck::ExportFormat;

// The 24 titles in export order; index c here matches the column constants, and the 24th letter X
// closes the filter range A1:X5 below.
const Shown kTitles = {"序号",         "待查标准编号", "是否现行", "最新标准编号", "最新标准名称",
                       "最新发布日期", "最新发布部门", "本版状态", "说明",         "查询网址",
                       "原文",         "来源位置",     "上次状态", "上次查询日期", "变化说明",
                       "查询日期",     "答案来源",     "网站状态", "实施日期",     "现行年版",
                       "即将实施标准", "即将实施日期", "替代情况", "网站说明"};

// Search addresses for the URL cells of the first three rows; the percent-encoded slash must come
// back unchanged in every format.
const std::string kUrlA = "http://www.csres.com/s.jsp?keyword=GB%2FT50001&pageNum=1";
const std::string kUrlB = "http://www.csres.com/s.jsp?keyword=GB50016&pageNum=1";
const std::string kUrlC = "http://www.csres.com/s.jsp?keyword=GB%2FT99999&pageNum=1";

// One row of each status and one not reached yet; 本版状态 is empty
// throughout, so one column has no cell but its title.
struct Fixture {
    // The text each column must read back as; the ten listed cells are followed by empty ones.
    Shown shown;
    // What JSON must report as http_status; 0 for the row not reached.
    int http_status;
};
// Row 2 carries a comma, quotes and a CR LF to exercise quoting and escapes. Row 4 has a label
// that is not a number and a formula-like number cell.
const std::vector<Fixture> kFixture = {
    {{"1", "GB/T50001-2010", "现行", "GB/T 50001-2010", "房屋建筑制图统一标准", "2010-08-18",
      "住房和城乡建设部", "", "", kUrlA},
     200},
    {{"2", "GB 50016-2006", "有新标准", "GB 50016-2014", "建筑设计防火规范, \"2018年版\"",
      "2014-08-27", "住房和城乡建设部\r\n公安部", "", "", kUrlB},
     200},
    {{"3", "GB/T 99999-2020", "未知", "", "", "", "", "", "查询失败：HTTP 503", kUrlC}, 503},
    {{"x4", "=1+2", "", "", "", "", "", "", "", ""}, 0},
};

std::vector<stdcheck::Row> fixture_rows() {
    std::vector<stdcheck::Row> rows;
    for (const Fixture& f : kFixture)
        rows.push_back(exporttest::make_row(f.shown, f.http_status));
    // A reason left from an earlier run on a row since answered is not its 说明.
    rows[1].details.reason = text::utf8_to_gbk("查询失败：无应答");
    return rows;
}

// --- XLSX --------------------------------------------------------------------

class XlsxExport : public ::testing::Test {
  protected:
    // EXPECT rather than ASSERT, so the read-back still runs and reports what the file holds when
    // the export fails.
    exporttest::Facts write_and_read(const std::vector<stdcheck::Row>& rows) {
        const std::string path = dir_.file("results.xlsx");
        EXPECT_EQ(stdcheck::export_rows(rows, ExportFormat::kXlsx, path), "");
        return exporttest::read_back("xlsx", path);
    }
    // Each TEST_F gets its own fixture object, so each test writes into a fresh folder.
    exporttest::ScratchDir dir_;
};

TEST_F(XlsxExport, ReadsBackCellForCell) {
    const exporttest::Facts f = write_and_read(fixture_rows());
    EXPECT_EQ(f.get("sheets", "-"), "1");
    // Row 0 is the title row: every title cell is present and bold.
    for (int c = 0; c < stdcheck::kExportColumnCount; ++c) {
        EXPECT_EQ(f.get("text", cell_name(0, c)), kTitles[static_cast<std::size_t>(c)]);
        EXPECT_TRUE(f.has("bold", cell_name(0, c))) << cell_name(0, c);
    }
    for (std::size_t r = 0; r < kFixture.size(); ++r) {
        // Fixture row r sits on sheet row r + 1, below the titles.
        const int sheet_row = static_cast<int>(r) + 1;
        for (int c = 0; c < stdcheck::kExportColumnCount; ++c) {
            const std::string at = cell_name(sheet_row, c);
            SCOPED_TRACE(at);
            std::string expected = kFixture[r].shown[static_cast<std::size_t>(c)];
            EXPECT_FALSE(f.has("bold", at));
            // An empty cell must be absent altogether, not an empty string; this covers all of
            // 本版状态.
            if (expected.empty()) {
                EXPECT_FALSE(f.has("text", at)) << f.get("text", at);
            } else if (c == stdcheck::kExportIndex && expected != "x4") {
                EXPECT_EQ(f.get("number", at), expected);
            } else {
                // A CR is stored as Excel's escape for it, which Excel reads
                // back as CR (XML alone would turn CR LF into LF).
                if (const auto cr = expected.find('\r'); cr != std::string::npos)
                    expected.replace(cr, 1, "_x000D_");
                EXPECT_EQ(f.get("text", at), expected);
            }
        }
    }
    EXPECT_EQ(f.count("formula"), 0u);  // "=1+2" stays the text it was
    // The pane is frozen below the title row, and the filter spans the title plus four data rows
    // over 24 columns.
    EXPECT_EQ(f.get("freeze", "-"), "A2");
    EXPECT_EQ(f.get("filter", "-"), "A1:X5");
}

// The two extra rows land on sheet rows 6 and 7, after the titles in row 1 and the fixture in rows
// 2 to 5.
TEST_F(XlsxExport, StatusCellsFilledByStatus) {
    std::vector<stdcheck::Row> rows = fixture_rows();
    for (const char* status : {"即将实施", "已废止"}) {
        Shown shown{};
        shown[stdcheck::kExportStatus] = status;
        rows.push_back(exporttest::make_row(shown));
    }
    const exporttest::Facts f = write_and_read(rows);
    const struct {
        const char* cell;
        const char* fill;
    } cases[] = {
        {"C2", "solid:FFC6EFCE"},  // 现行: green
        {"C3", "solid:FFFFE699"},  // 有新标准: amber
        {"C4", "solid:FFD9D9D9"},  // 未知: grey
        {"C5", nullptr},           // not reached: none
        {"C6", "solid:FFBDD7EE"},  // 即将实施: blue
        {"C7", "solid:FFF4B6B6"},  // 已废止: red
        {"B2", nullptr},           // only the status column
    };
    // A null fill means none at all: C5 is the row not reached, and B2 shows that the fill stays
    // in the status column.
    for (const auto& c : cases) {
        if (c.fill) {
            EXPECT_EQ(f.get("fill", c.cell), c.fill) << c.cell;
        } else {
            EXPECT_FALSE(f.has("fill", c.cell)) << c.cell << " " << f.get("fill", c.cell);
        }
    }
}

// Sheet row 5 has an empty URL and gets no link, so exactly three links exist.
TEST_F(XlsxExport, SearchUrlsAreLinks) {
    const exporttest::Facts f = write_and_read(fixture_rows());
    EXPECT_EQ(f.get("link", "J2"), kUrlA);
    EXPECT_EQ(f.get("link", "J3"), kUrlB);
    EXPECT_EQ(f.get("link", "J4"), kUrlC);
    EXPECT_FALSE(f.has("link", "J5"));
    EXPECT_EQ(f.count("link"), 3u);
}

// Cells the writer must handle specially, one row each, all in one file.
struct CellCase {
    // Put in the number column, so each row can be told apart in a trace.
    const char* name;
    // The export column that receives input.
    int column;
    std::string input;
    const char* kind;    // what the reader finds: "text" or "number"
    std::string stored;  // and its value
    // Whether the cell must also be a hyperlink.
    bool link;
};

TEST_F(XlsxExport, CellsNeedingCare) {
    // The prefix plus 2,100 letters makes an address too long to become a link.
    const std::string long_url = "http://h/?q=" + std::string(2100, 'a');
    // Only a plain run of digits becomes a number: a leading zero, a space or 16 digits keep the
    // index as text.
    const std::vector<CellCase> cases = {
        {"index_as_number", stdcheck::kExportIndex, "7", "number", "7", false},
        {"index_with_leading_zero_kept_as_text", stdcheck::kExportIndex, "007", "text", "007",
         false},
        {"index_with_space_kept_as_text", stdcheck::kExportIndex, " 7", "text", " 7", false},
        {"index_too_long_for_a_number", stdcheck::kExportIndex, "1234567890123456", "text",
         "1234567890123456", false},
        {"url_too_long_for_a_link_kept_as_text", stdcheck::kExportUrl, long_url, "text", long_url,
         false},
        {"url_not_on_the_web_kept_as_text", stdcheck::kExportUrl, "external:c:\\x.xlsx", "text",
         "external:c:\\x.xlsx", false},
        {"url_with_a_space_still_a_link", stdcheck::kExportUrl, "http://h/a b", "text",
         "http://h/a b", true},
        {"formula_like_text_not_a_formula", stdcheck::kExportLatestTitle, "=SUM(A1:A3)", "text",
         "=SUM(A1:A3)", false},
        // Excel decodes "_xHHHH_" in a cell; the stored form decodes back to
        // the text itself.
        {"excel_escape_lookalike", stdcheck::kExportLatestTitle, "a_x0041_b", "text",
         "a_x005F_x0041_b", false},
        {"control_character", stdcheck::kExportLatestTitle, "a\x01z", "text", "a_x0001_z", false},
        {"line_break", stdcheck::kExportLatestTitle, "a\nb", "text", "a\nb", false},
    };
    std::vector<stdcheck::Row> rows;
    // Case i goes on row i, which is sheet row i + 1.
    for (const CellCase& c : cases) {
        Shown shown{};
        shown[stdcheck::kExportNumber] = c.name;
        shown[static_cast<std::size_t>(c.column)] = c.input;
        rows.push_back(exporttest::make_row(shown));
    }
    const exporttest::Facts f = write_and_read(rows);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CellCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string at = cell_name(static_cast<int>(i) + 1, c.column);
        // Reading by c.kind checks the cell's type and its value at once.
        EXPECT_EQ(f.get(c.kind, at), c.stored);
        EXPECT_EQ(f.has("link", at), c.link);
    }
}

TEST_F(XlsxExport, WidthsFitTheTextUpToACap) {
    std::vector<stdcheck::Row> rows = fixture_rows();
    Shown wide{};
    // 300 characters in the title column, to reach the width cap.
    wide[stdcheck::kExportLatestTitle] = std::string(300, 'x');
    rows.push_back(exporttest::make_row(wide));
    const exporttest::Facts f = write_and_read(rows);
    // The width is looked up by column letter and parsed as a double.
    const auto width = [&](char column) {
        return std::stod(f.get("width", std::string(1, column)));
    };
    // The longest texts: ASCII counts one, a CJK character about two.
    EXPECT_GE(width('B'), 15);  // "GB/T 99999-2020"
    EXPECT_GE(width('G'), 16);  // "住房和城乡建设部"
    EXPECT_GE(width('I'), 18);  // "查询失败：HTTP 503"
    EXPECT_GE(width('J'), static_cast<double>(kUrlA.size()));
    EXPECT_GE(width('H'), 8);   // empty, still wide enough for its title 本版状态
    EXPECT_LT(width('C'), 15);  // 有新标准 needs no more
    EXPECT_LE(width('E'), 80);  // 300 characters are capped
    EXPECT_GE(width('E'), 40);
}

TEST_F(XlsxExport, LinksPastTheSheetsLimitStayAsText) {
    // Excel holds 65,530 links on a sheet; the rows past them keep their
    // address as text rather than failing the export.
    constexpr int kRows = 65530 + 5;
    // kRows is 65,535: the first 65,530 rows get links and the last five keep their address as
    // text. Default rows with only a URL set are enough.
    std::vector<stdcheck::Row> rows(kRows);
    for (int i = 0; i < kRows; ++i)
        rows[static_cast<std::size_t>(i)].details.url = "http://h/?n=" + std::to_string(i);
    const std::string path = dir_.file("many.xlsx");
    ASSERT_EQ(stdcheck::export_rows(rows, ExportFormat::kXlsx, path), "");
    const exporttest::Facts f = exporttest::read_back("links", path);
    EXPECT_EQ(f.get("links", "-"), "65530");
    // The last data row is on sheet row 65,536 because of the title row, and its address is
    // n=65534.
    EXPECT_EQ(f.get("last", "J" + std::to_string(kRows + 1)),
              "http://h/?n=" + std::to_string(kRows - 1));
}

// A cell holds 32,767 characters: a longer text is cut there with a mark, and
// every other cell and row is written as usual. CSV and JSON keep it whole.
TEST_F(XlsxExport, TextLongerThanACellHoldsIsCutWithAMark) {
    // The escape case is 6,000 copies of a 7-character text, 42,000 characters; each is stored as
    // a 13-character escape, so the stored cell is cut, and read back it can be shorter than the
    // limit.
    const struct {
        const char* name;
        std::string title;
        std::string kept;  // what the cell must start with
        bool exact;        // the cell is exactly the limit long (escapes read back shorter)
    } cases[] = {
        {"latin", std::string(40000, 'x'), std::string(100, 'x'), true},
        {"chinese",
         [] {
             std::string t;
             for (int i = 0; i < 33000; ++i)
                 t += "标";
             return t;
         }(),
         "标标标", true},
        {"excel_escapes",
         [] {
             std::string t;
             for (int i = 0; i < 6000; ++i)
                 t += "_x0041_";
             return t;
         }(),
         "_x005F_x0041__x005F_x0041_", false},  // as stored; Excel shows _x0041_
    };
    for (const auto& c : cases) {
        std::vector<stdcheck::Row> rows = fixture_rows();
        // rows[2] is the third fixture row, sheet row 4, so its title lands in E4; cells are held
        // as GBK and so are converted first.
        rows[2].cell(stdcheck::kColumnLatestTitle) = text::utf8_to_gbk(c.title);
        const std::string path = dir_.file(std::string(c.name) + ".xlsx");
        ASSERT_EQ(stdcheck::export_rows(rows, ExportFormat::kXlsx, path), "") << c.name;
        const exporttest::Facts f = exporttest::read_back("xlsx", path);
        const std::string cell = f.get("text", "E4");
        EXPECT_EQ(cell.rfind(c.kept, 0), 0u) << c.name << ": " << cell.substr(0, 40);
        const std::string mark = stdcheck::kCutMark;
        ASSERT_GE(cell.size(), mark.size()) << c.name;
        EXPECT_EQ(cell.substr(cell.size() - mark.size()), mark) << c.name;
        // UTF-8 characters are counted by skipping continuation bytes (top bits 10); the
        // placeholders exist only to be counted.
        const std::u32string chars = [&] {
            std::u32string out;
            for (const char ch : cell)
                if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) out.push_back(U'?');
            return out;
        }();
        EXPECT_LE(chars.size(), stdcheck::kMaxCellCharacters) << c.name;
        if (c.exact) {
            EXPECT_EQ(chars.size(), stdcheck::kMaxCellCharacters) << c.name;
        }
        // The cut touches only E4: the title in E2 and the number in B4 read back as usual.
        EXPECT_EQ(f.get("text", "E2"), kFixture[0].shown[stdcheck::kExportLatestTitle]);
        EXPECT_EQ(f.get("text", "B4"), kFixture[2].shown[stdcheck::kExportNumber]) << c.name;

        const std::string json = dir_.file(std::string(c.name) + ".json");
        ASSERT_EQ(stdcheck::export_rows(rows, ExportFormat::kJson, json), "");
        // The same rows exported as JSON keep the title whole, unchanged.
        EXPECT_EQ(exporttest::read_back("json", json).get("text", "2.latest_title"), c.title);
    }
}

// --- CSV ---------------------------------------------------------------------

TEST(CsvExport, ReadsBackFieldForField) {
    exporttest::ScratchDir dir;
    const std::string path = dir.file("results.csv");
    ASSERT_EQ(stdcheck::export_rows(fixture_rows(), ExportFormat::kCsv, path), "");
    const exporttest::Facts f = exporttest::read_back("csv", path);
    EXPECT_EQ(f.get("bom", "-"), "1");
    EXPECT_EQ(f.get("canonical", "-"), "1");  // minimal quoting, CR LF after every record
    // Four fixture records plus the title record make five.
    EXPECT_EQ(f.get("records", "-"), std::to_string(kFixture.size() + 1));
    for (int c = 0; c < stdcheck::kExportColumnCount; ++c)
        EXPECT_EQ(f.get("text", "0," + std::to_string(c)), kTitles[static_cast<std::size_t>(c)]);
    for (std::size_t r = 0; r < kFixture.size(); ++r) {
        // Every data record has exactly 24 fields, empty ones included.
        EXPECT_EQ(f.get("fields", std::to_string(r + 1)),
                  std::to_string(stdcheck::kExportColumnCount));
        for (int c = 0; c < stdcheck::kExportColumnCount; ++c) {
            const std::string at = std::to_string(r + 1) + "," + std::to_string(c);
            std::string expected = kFixture[r].shown[static_cast<std::size_t>(c)];
            // A field starting with "=" is written with a leading apostrophe, which is read back
            // as part of the text.
            if (expected == "=1+2") expected = "'=1+2";
            EXPECT_EQ(f.get("text", at), expected) << at;
        }
    }
}

TEST(CsvExport, QuotesOnlyWhatNeedsIt) {
    struct Case {
        const char* name;
        std::string field;
        std::string written;
    };
    // Quotes appear only for a comma, a quote, LF or CR. A leading =, + or - gets an apostrophe,
    // and a formula with quotes gets both; a dash inside the text changes nothing.
    const Case cases[] = {
        {"plain", "GB 1-2020", "GB 1-2020"},
        {"comma", "a,b", "\"a,b\""},
        {"quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line_feed", "a\nb", "\"a\nb\""},
        {"carriage_return", "a\rb", "\"a\rb\""},
        {"chinese", "现行", "现行"},
        {"formula", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"plus", "+1", "'+1"},
        {"minus", "-1", "'-1"},
        {"at", "@x", "'@x"},
        {"dash_inside", "GB/T 1-2020", "GB/T 1-2020"},
    };
    for (const Case& c : cases) {
        Shown shown{};
        shown[stdcheck::kExportLatestTitle] = c.field;
        std::ostringstream out;
        stdcheck::write_csv(out, {exporttest::make_row(shown)});
        const std::string csv = out.str();
        // The title record is cut off at its CR LF; the titles hold none of their own.
        const std::string record = csv.substr(csv.find("\r\n") + 2);
        // The title is column 4, so four commas come before it and nineteen after, 24 fields in
        // all.
        EXPECT_EQ(record, ",,,," + c.written + ",,,,,,,,,,,,,,,,,,,\r\n") << c.name;
    }
}

TEST(CsvExport, EmptyListIsTheTitlesAlone) {
    std::ostringstream out;
    stdcheck::write_csv(out, {});
    // The output starts with the UTF-8 byte order mark and ends with CR LF after the single title
    // record.
    EXPECT_EQ(out.str(),
              "\xEF\xBB\xBF序号,待查标准编号,是否现行,最新标准编号,最新标准名称,最新发布日期,"
              "最新发布部门,本版状态,说明,查询网址,原文,来源位置,上次状态,上次查询日期,"
              "变化说明,查询日期,答案来源,网站状态,实施日期,现行年版,即将实施标准,即将实施日期,"
              "替代情况,网站说明\r\n");
}

// --- JSON --------------------------------------------------------------------

const char kKeys[] =
    "index,number,status,latest_number,latest_title,latest_publish_date,latest_publisher,"
    "edition_status,reason,url,source,place,previous_status,previous_checked,change_note,"
    "answered_on,from_store,site_status,implement_date,revision,upcoming_number,upcoming_date,"
    "replaced_by,note,http_status";

TEST(JsonExport, ReadsBackObjectForObject) {
    exporttest::ScratchDir dir;
    const std::string path = dir.file("results.json");
    std::vector<stdcheck::Row> rows = fixture_rows();
    // Only row 0 gets an edition status, so row 1 must show the key with an empty text.
    rows[0].details.edition_status = text::utf8_to_gbk("现行");
    ASSERT_EQ(stdcheck::export_rows(rows, ExportFormat::kJson, path), "");
    const exporttest::Facts f = exporttest::read_back("json", path);
    ASSERT_EQ(f.get("rows", "-"), std::to_string(kFixture.size()));
    const struct {
        const char* key;
        int column;
    } texts[] = {
        {"number", stdcheck::kExportNumber},
        {"status", stdcheck::kExportStatus},
        {"latest_number", stdcheck::kExportLatestNumber},
        {"latest_title", stdcheck::kExportLatestTitle},
        {"latest_publish_date", stdcheck::kExportPublishDate},
        {"latest_publisher", stdcheck::kExportPublisher},
        {"reason", stdcheck::kExportReason},
        {"url", stdcheck::kExportUrl},
    };
    for (std::size_t r = 0; r < kFixture.size(); ++r) {
        const std::string at = std::to_string(r) + ".";
        // Every object has the 24 column keys plus http_status, in this exact order.
        EXPECT_EQ(f.get("keys", std::to_string(r)), kKeys);
        for (const auto& t : texts)
            EXPECT_EQ(f.get("text", at + t.key),
                      kFixture[r].shown[static_cast<std::size_t>(t.column)])
                << at + t.key;
        // http_status is an integer, 503 for the failed query and 0 for the row not reached.
        EXPECT_EQ(f.get("int", at + "http_status"), std::to_string(kFixture[r].http_status));
    }
    EXPECT_EQ(f.get("text", "0.edition_status"), "现行");
    EXPECT_EQ(f.get("text", "1.edition_status"), "");
    // Labels "1" and "3" become the integers 1 and 3.
    EXPECT_EQ(f.get("int", "0.index"), "1");
    EXPECT_EQ(f.get("int", "2.index"), "3");
}

// What the site says beyond the status reaches the CSV and JSON by the column
// table, in the words every output uses; JSON's replaced_by is the chain itself.
TEST(JsonExport, TheSitesFurtherWords) {
    // RowDetails holds its texts in GBK.
    const auto gbk = [](const char* utf8) { return text::utf8_to_gbk(utf8); };
    // replaced_by is joined with arrows in CSV and read back as a list in JSON. The note is built
    // from the upcoming number and date, or from the revision and the chain.
    const struct {
        const char* name;
        stdcheck::RowDetails details;
        const char* replaced_by_csv;
        const char* replaced_by_json;
        const char* note;
    } cases[] = {
        {"nothing_more", {}, "", "[]", ""},
        {"upcoming",
         [&] {
             stdcheck::RowDetails d;
             d.site_status = gbk("现行");
             d.implement_date = gbk("2011-12-01");
             d.upcoming_number = gbk("JGJ 130-2026");
             d.upcoming_date = gbk("2027-06-01");
             return d;
         }(),
         "", "[]", "新版本 JGJ 130-2026 将于 2027-06-01 实施"},
        {"chain_and_revision",
         [&] {
             stdcheck::RowDetails d;
             d.site_status = gbk("作废");
             d.revision = gbk("2018年版");
             d.replaced_by = {gbk("GBJ 16-87"), gbk("GB 50016-2006"), gbk("GB 50016-2014")};
             return d;
         }(),
         "GBJ 16-87 → GB 50016-2006 → GB 50016-2014",
         "['GBJ 16-87', 'GB 50016-2006', 'GB 50016-2014']",
         "现行版本为 2018年版；替代：GBJ 16-87 → GB 50016-2006 → GB 50016-2014"},
    };
    exporttest::ScratchDir dir;
    std::vector<stdcheck::Row> rows;
    for (const auto& c : cases) {
        // An empty Shown, so only details feed the columns checked here.
        stdcheck::Row row = exporttest::make_row(Shown{});
        row.details = c.details;
        rows.push_back(row);
    }
    const std::string json = dir.file("words.json");
    const std::string csv = dir.file("words.csv");
    ASSERT_EQ(stdcheck::export_rows(rows, ExportFormat::kJson, json), "");
    ASSERT_EQ(stdcheck::export_rows(rows, ExportFormat::kCsv, csv), "");
    const exporttest::Facts j = exporttest::read_back("json", json);
    const exporttest::Facts v = exporttest::read_back("csv", csv);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string at = std::to_string(i) + ".";
        // CSV record i + 1 holds row i, since record 0 is the titles.
        const auto field = [&](int column) {
            return v.get("text", std::to_string(i + 1) + "," + std::to_string(column));
        };
        const struct {
            const char* key;
            int column;
            const text::Text& value;
        } plain[] = {
            {"site_status", stdcheck::kExportSiteStatus, c.details.site_status},
            {"implement_date", stdcheck::kExportImplementDate, c.details.implement_date},
            {"revision", stdcheck::kExportRevision, c.details.revision},
            {"upcoming_number", stdcheck::kExportUpcomingNumber, c.details.upcoming_number},
            {"upcoming_date", stdcheck::kExportUpcomingDate, c.details.upcoming_date},
        };
        for (const auto& p : plain) {
            // Each plain field, converted from GBK, must read the same in JSON and in CSV.
            EXPECT_EQ(j.get("text", at + p.key), text::gbk_to_utf8(p.value)) << p.key;
            EXPECT_EQ(field(p.column), text::gbk_to_utf8(p.value)) << p.key;
        }
        EXPECT_EQ(j.get("other", at + "replaced_by"), c.replaced_by_json);
        EXPECT_EQ(field(stdcheck::kExportReplacedBy), c.replaced_by_csv);
        EXPECT_EQ(j.get("text", at + "note"), c.note);
        EXPECT_EQ(field(stdcheck::kExportNote), c.note);
    }
}

// Leading zeros and surrounding spaces are dropped. A sign, a decimal point, letters, an empty
// label or 16 digits give 0, while 15 digits are kept.
TEST(JsonExport, IndexIsTheLabelAsAnIntegerElseZero) {
    const struct {
        const char* label;
        const char* index;
    } cases[] = {
        {"12", "12"},
        {"007", "7"},
        {" 5 ", "5"},
        {"123456789012345", "123456789012345"},
        {"1234567890123456", "0"},  // past what a double or JavaScript holds exactly
        {"x4", "0"},
        {"-3", "0"},
        {"1.5", "0"},
        {"", "0"},
    };
    exporttest::ScratchDir dir;
    std::vector<stdcheck::Row> rows;
    for (const auto& c : cases) {
        Shown shown{};
        shown[stdcheck::kExportIndex] = c.label;
        rows.push_back(exporttest::make_row(shown));
    }
    const std::string path = dir.file("index.json");
    ASSERT_EQ(stdcheck::export_rows(rows, ExportFormat::kJson, path), "");
    const exporttest::Facts f = exporttest::read_back("json", path);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(f.get("int", std::to_string(i) + ".index"), cases[i].index)
            << "label \"" << cases[i].label << "\"";
}

// Each byte that is not valid GBK becomes one U+FFFD, and so does a lead byte with nothing after
// it.
TEST(JsonExport, AnyTextStaysValidJson) {
    const struct {
        const char* name;
        std::string gbk;   // the cell as the system holds it
        std::string utf8;  // what a JSON reader must get back
    } cases[] = {
        {"quotes_and_backslash", "say \"a\\b\"", "say \"a\\b\""},
        {"control_characters", std::string("\x01\x1f\t\r\n\x7f", 6), "\x01\x1f\t\r\n\x7f"},
        {"chinese", text::utf8_to_gbk("建筑设计防火规范"), "建筑设计防火规范"},
        {"bytes_that_are_not_gbk", "a\xFF\xFFz", "a\uFFFD\uFFFDz"},
        {"lead_byte_at_the_end", "a\x81", "a\uFFFD"},
    };
    exporttest::ScratchDir dir;
    std::vector<stdcheck::Row> rows;
    for (const auto& c : cases) {
        // A bare Row with only its title cell set, stored as raw bytes.
        stdcheck::Row row;
        row.cell(stdcheck::kColumnLatestTitle) = c.gbk;
        rows.push_back(row);
    }
    const std::string path = dir.file("texts.json");
    ASSERT_EQ(stdcheck::export_rows(rows, ExportFormat::kJson, path), "");
    const exporttest::Facts f = exporttest::read_back("json", path);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(f.get("text", std::to_string(i) + ".latest_title"), cases[i].utf8)
            << cases[i].name;
    // Shown on a terminal, the file can drive nothing: every control is escaped.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // Raw bytes are checked, not the parsed values. LF is not in the set, since the file itself
    // ends with one.
    EXPECT_EQ(bytes.find_first_of(std::string("\x01\x1f\t\r\x7f", 5)), std::string::npos);
}

// Times at noon UTC, so the local date is the same in any time zone a
// machine is likely to be in.
constexpr std::int64_t kNoonSeptemberFirst = 1788264000;  // 2026-09-01
constexpr std::int64_t kNoonDecemberTenth = 1796904000;   // 2026-12-10

// What a row learned from the store reaches every format by the column table:
// the CSV and JSON read back the same texts, and JSON's from_store is a flag.
TEST(JsonExport, SourceAndPreviousCheckColumns) {
    // asked_at 0 leaves answered_on and the CSV origin empty even though from_store is false, and
    // previous_checked_at 0 leaves previous_checked empty.
    const struct {
        const char* name;
        std::int64_t asked_at;
        bool from_store;
        std::int64_t previous_checked_at;
        const char* answered_on;
        const char* origin;
        const char* flag;
        const char* previous_checked;
    } cases[] = {
        {"answered_by_the_site", kNoonDecemberTenth, false, kNoonSeptemberFirst, "2026-12-10",
         "网站", "False", "2026-09-01"},
        {"answered_from_the_store", kNoonDecemberTenth, true, 0, "2026-12-10", "本地记录", "True",
         ""},
        {"not_answered", 0, false, 0, "", "", "False", ""},
    };
    exporttest::ScratchDir dir;
    std::vector<stdcheck::Row> rows;
    for (const auto& c : cases) {
        Shown shown{};
        shown[stdcheck::kExportSource] = "3. GB/T50001-2010 房屋建筑制图统一标准";
        shown[stdcheck::kExportPlace] = "清单\u00B7✓.txt 第3行";  // not all of it GBK
        shown[stdcheck::kExportPreviousStatus] = "现行";
        shown[stdcheck::kExportChangeNote] = "新版本 GB/T 50001-2017（上次 2026-09-01 为现行）";
        stdcheck::Row row = exporttest::make_row(shown);
        row.details.asked_at = c.asked_at;
        row.details.from_store = c.from_store;
        row.details.previous_checked_at = c.previous_checked_at;
        rows.push_back(row);
    }
    const std::string json = dir.file("store.json");
    const std::string csv = dir.file("store.csv");
    ASSERT_EQ(stdcheck::export_rows(rows, ExportFormat::kJson, json), "");
    ASSERT_EQ(stdcheck::export_rows(rows, ExportFormat::kCsv, csv), "");
    const exporttest::Facts j = exporttest::read_back("json", json);
    const exporttest::Facts v = exporttest::read_back("csv", csv);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string at = std::to_string(i) + ".";
        EXPECT_EQ(j.get("text", at + "source"), "3. GB/T50001-2010 房屋建筑制图统一标准");
        EXPECT_EQ(j.get("text", at + "place"), "清单\u00B7✓.txt 第3行");
        EXPECT_EQ(j.get("text", at + "previous_status"), "现行");
        EXPECT_EQ(j.get("text", at + "change_note"),
                  "新版本 GB/T 50001-2017（上次 2026-09-01 为现行）");
        EXPECT_EQ(j.get("text", at + "answered_on"), c.answered_on);
        EXPECT_EQ(j.get("text", at + "previous_checked"), c.previous_checked);
        EXPECT_EQ(j.get("other", at + "from_store"), c.flag);
        const auto field = [&](int column) {
            return v.get("text", std::to_string(i + 1) + "," + std::to_string(column));
        };
        // 答案来源 reads 网站 or 本地记录 for an answered row.
        EXPECT_EQ(field(stdcheck::kExportFromStore), c.origin);
        EXPECT_EQ(field(stdcheck::kExportPlace), "清单\u00B7✓.txt 第3行");
        EXPECT_EQ(field(stdcheck::kExportAnsweredOn), c.answered_on);
    }
}

TEST(JsonExport, EmptyListIsAnEmptyArray) {
    std::ostringstream out;
    stdcheck::write_json(out, {});
    // Even with no rows, the output is a valid array followed by a newline.
    EXPECT_EQ(out.str(), "[]\n");
}

}  // namespace
