// Every reader's lines and cells with their places, the cap on one field, and
// bytes that are no character of the file's encoding. Big inputs are made here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lists/csv_list.h"
#include "lists/text_list.h"
#include "lists/xlsx_list.h"
#include "tests/lists/list_fixtures.h"

namespace {

using listtest::gbk;
using stdcheck::kMaxListField;
using stdcheck::ListRead;

// One entry as the test compares it: its text, the place label it is reported under, and its
// sheet_row.
struct Seen {
    std::string text;  // GBK
    std::string place;
    int row = 0;
    // Defaulted equality lets EXPECT_EQ compare whole vectors of entries and print the first
    // mismatch through PrintTo.
    bool operator==(const Seen&) const = default;
    friend void PrintTo(const Seen& s, std::ostream* os) {
        *os << s.text << " @" << s.place << " row " << s.row;
    }
};

// One reader run and everything it must report: the kept entries, the title row, both counters and
// the places that notes name.
struct FieldCase {
    const char* name;
    // Takes the fixture's folder so workbook cases can write book.xlsx there; the text and CSV
    // cases ignore it.
    std::function<ListRead(const listtest::TempDir&)> read;
    std::vector<Seen> entries;
    // 0 where no title row was found; 1 where row 1 held the title, as in every CSV case here that
    // starts with 标准编号.
    int header_row = 0;
    // Number-column fields left out for being longer than kMaxListField; in the CSV cases a long
    // cell in another column is not counted.
    std::size_t too_long = 0;
    // Fields that lost bytes which are no character of the file's encoding; the cases show such a
    // field is still kept, minus those bytes.
    std::size_t mended = 0;
    std::vector<std::string> noted;  // the places the notes name, in order
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
};

class ListFields : public ::testing::TestWithParam<FieldCase> {
  protected:
    // Each parameterized run gets a fresh temporary folder, removed with the fixture.
    listtest::TempDir dir_;
};

TEST_P(ListFields, KeepPlacesAndLeaveOutWhatCannotBeANumber) {
    const FieldCase& c = GetParam();
    // A field left out does not fail the read: the reader still succeeds and reports the loss
    // through the counters and notes.
    const ListRead read = c.read(dir_);
    ASSERT_TRUE(read.ok()) << read.detail;
    // Entries are compared as text, place and row together, so a field left out must not shift the
    // places of the fields after it.
    std::vector<Seen> seen;
    for (const stdcheck::ListEntry& e : read.entries)
        seen.push_back({e.text, e.place, e.sheet_row});
    EXPECT_EQ(seen, c.entries);
    EXPECT_EQ(read.header_row, c.header_row);
    EXPECT_EQ(read.too_long, c.too_long);
    EXPECT_EQ(read.mended, c.mended);
    // Asserting the count first keeps the loop below inside read.notes; each note must then begin
    // with its place and a full-width colon and hold no line break.
    ASSERT_EQ(read.notes.size(), c.noted.size());
    for (std::size_t i = 0; i < c.noted.size(); ++i) {
        EXPECT_TRUE(read.notes[i].starts_with(c.noted[i] + "：")) << read.notes[i];
        EXPECT_EQ(read.notes[i].find('\n'), std::string::npos);
    }
}

// Exactly one byte over the cap, where a field of kMaxListField bytes is still kept.
const std::string kOverCap(kMaxListField + 1, '1');
// Far over the cap, so the cases show such a field skipped and counted while the file is still
// read.
const std::string kHuge(std::size_t{8} << 20, '5');  // one "number" of 8 MiB

// text and csv call the readers directly; the of_ helpers wrap them into FieldCase's signature,
// capturing the bytes by value so each returned function keeps its own copy.
ListRead text(std::string bytes) {
    return stdcheck::read_text_list(bytes);
}
ListRead csv(std::string bytes) {
    return stdcheck::read_csv_list(bytes, ',');
}
std::function<ListRead(const listtest::TempDir&)> of_text(std::string bytes) {
    return [bytes](const listtest::TempDir&) { return text(bytes); };
}
std::function<ListRead(const listtest::TempDir&)> of_csv(std::string bytes) {
    return [bytes](const listtest::TempDir&) { return csv(bytes); };
}
// Runs the workbook script through python_file, which writes book.xlsx in the fixture's folder and
// returns its bytes; those bytes are what the workbook reader reads.
std::function<ListRead(const listtest::TempDir&)> of_xlsx(std::string script) {
    return [script](const listtest::TempDir& dir) {
        return stdcheck::read_xlsx_list(listtest::python_file(dir, "book.xlsx", script));
    };
}

// A sheet named 外来文件清单, numbers in column C under a title in row 1,
// its text in shared strings as Excel keeps it; one of them is over the cap.
constexpr const char* kRegister = R"PY(
strings = ['序号', '标准编号', 'GB/T50001-2010', 'x' * 100000, 'GB 50016-2014']
shared = ''.join('<si><t>%s</t></si>' % s for s in strings)
rows = ('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>'
        '<row r="2"><c r="A2"><v>1</v></c><c r="C2" t="s"><v>2</v></c></row>'
        '<row r="3"><c r="A3"><v>2</v></c><c r="C3" t="s"><v>3</v></c></row>'
        '<row r="4"><c r="A4"><v>3</v></c><c r="C4" t="s"><v>4</v></c></row>')
p = handmade([('sheet1.xml', rows)], shared=shared)
p['xl/workbook.xml'] = p['xl/workbook.xml'].replace('name="S1"', 'name="外来文件清单"')
write_zip(p)
)PY";

INSTANTIATE_TEST_SUITE_P(
    Cases, ListFields,
    ::testing::Values(FieldCase{"text_places",
                                of_text("GB 1\n\nGB 2"),
                                {{"GB 1", "第1行", 1}, {"", "第2行", 2}, {"GB 2", "第3行", 3}},
                                0,
                                0,
                                0,
                                {}},
                      FieldCase{"text_line_at_the_cap_is_kept",
                                of_text(std::string(kMaxListField, '1')),
                                {{std::string(kMaxListField, '1'), "第1行", 1}},
                                0,
                                0,
                                0,
                                {}},
                      FieldCase{"text_line_over_the_cap_is_left_out",
                                of_text("GB 1\n" + kHuge + "\nGB 2"),
                                {{"GB 1", "第1行", 1}, {"GB 2", "第3行", 3}},
                                0,
                                1,
                                0,
                                {"第2行"}},
                      // The file is GBK; the last byte of line 2 begins a character that
                      // never comes, and would otherwise take the line break's place.
                      FieldCase{
                          "text_cut_gbk_character_is_dropped",
                          of_text(gbk("建筑") + "\nGB/T50001-2010\x81\nGB 2\xFF" + gbk("标准")),
                          {{gbk("建筑"), "第1行", 1},
                           {"GB/T50001-2010", "第2行", 2},
                           {"GB 2" + gbk("标准"), "第3行", 3}},
                          0,
                          0,
                          2,
                          {"第2行", "第3行"}},
                      FieldCase{"text_malformed_utf8_in_a_utf8_file",
                                of_text("\xEF\xBB\xBFGB 1\xE5\xBB\nGB 2"),
                                {{"GB 1", "第1行", 1}, {"GB 2", "第2行", 2}},
                                0,
                                0,
                                1,
                                {"第1行"}},
                      FieldCase{"csv_places_under_a_title",
                                of_csv("序号,标准编号\n1,GB 1\n2,\"GB\n2\"\n3,GB 3\n"),
                                {{"GB 1", "第2行", 2}, {"GB\n2", "第3行", 3}, {"GB 3", "第4行", 4}},
                                1,
                                0,
                                0,
                                {}},
                      FieldCase{"csv_field_over_the_cap_is_left_out",
                                of_csv("标准编号,名称\nGB 1,a\n" + kHuge + ",b\nGB 2,c\n"),
                                {{"GB 1", "第2行", 2}, {"GB 2", "第4行", 4}},
                                1,
                                1,
                                0,
                                {"第3行"}},
                      FieldCase{"csv_quoted_field_over_the_cap_is_left_out",
                                of_csv("标准编号\n\"" + kHuge + "\"\"\n" + kHuge + "\"\nGB 2\n"),
                                {{"GB 2", "第3行", 3}},
                                1,
                                1,
                                0,
                                {"第2行"}},
                      FieldCase{"csv_first_row_over_the_cap_is_left_out",
                                of_csv(kOverCap + ",x\nGB 2,y\n"),
                                {{"GB 2", "第2行", 2}},
                                0,
                                1,
                                0,
                                {"第1行"}},
                      FieldCase{"csv_long_cell_in_another_column_is_not_counted",
                                of_csv("标准编号,备注\nGB 1," + kHuge + "\n"),
                                {{"GB 1", "第2行", 2}},
                                1,
                                0,
                                0,
                                {}},
                      FieldCase{"csv_cut_gbk_character_is_dropped",
                                of_csv(gbk("标准编号") + ",x\nGB/T50001-2010\xB5,y\n"),
                                {{"GB/T50001-2010", "第2行", 2}},
                                1,
                                0,
                                1,
                                {"第2行"}},
                      // A first-row cell with nothing readable left is no cell at all.
                      FieldCase{"csv_unreadable_first_cell_is_blank",
                                of_csv("\x81,x\nGB 2\xFF,y\n"),
                                {{"GB 2", "第2行", 2}},
                                0,
                                0,
                                1,
                                {"第2行"}},
                      FieldCase{"xlsx_register_shared_string_over_the_cap",
                                of_xlsx(kRegister),
                                {{"GB/T50001-2010", "外来文件清单!C2", 2},
                                 {"GB 50016-2014", "外来文件清单!C4", 4}},
                                1,
                                1,
                                0,
                                {"外来文件清单!C3"}},
                      FieldCase{"xlsx_inline_and_value_over_the_cap",
                                of_xlsx(R"PY(
big = '7' * 100000
rows = ('<row r="1"><c r="A1" t="inlineStr"><is><t>GB 1</t></is></c></row>'
        '<row r="2"><c r="A2" t="inlineStr"><is><t>%s</t></is></c></row>'
        '<row r="5"><c r="A5" t="str"><v>%s</v></c></row>'
        '<row><c t="inlineStr"><is><t>GB 6</t></is></c></row>' % (big, big))
write_zip(handmade([('sheet1.xml', rows)]))
)PY"),
                                {{"GB 1", "S1!A1", 1}, {"GB 6", "S1!A6", 6}},
                                0,
                                2,
                                0,
                                {"S1!A2", "S1!A5"}}),
    [](const auto& info) { return std::string(info.param.name); });

// However many lines are left out, the notes stay few and the counts exact.
TEST(ListNotes, StayFewWhileTheCountsGrow) {
    std::string bytes;
    // Each of the kMaxListNotes + 50 lines ends in \x81, a byte dropped as unreadable, so every
    // line is mended once.
    for (std::size_t i = 0; i < stdcheck::kMaxListNotes + 50; ++i)
        bytes += "GB 1\x81\n";
    const ListRead read = text(bytes);
    // mended and entries count every line; only the notes stop, at kMaxListNotes.
    EXPECT_EQ(read.mended, stdcheck::kMaxListNotes + 50);
    EXPECT_EQ(read.notes.size(), stdcheck::kMaxListNotes);
    EXPECT_EQ(read.entries.size(), stdcheck::kMaxListNotes + 50);
}

}  // namespace
