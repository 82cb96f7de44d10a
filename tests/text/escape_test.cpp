// The escaping rules, each against the text from outside that it must defuse.
#include <gtest/gtest.h>

#include "text/escape.h"

namespace {

struct EscapeCase {
    const char* name;
    std::string in;
    std::string cell;
    std::string report;
    std::string file;  // a whole file shown on the terminal
    std::string json;  // inside the quotes
    friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
};

class Escape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, ControlsAreWrittenOut) {
    EXPECT_EQ(text::escape_tsv_cell(GetParam().in), GetParam().cell);
    EXPECT_EQ(text::escape_report(GetParam().in), GetParam().report);
    EXPECT_EQ(text::escape_terminal(GetParam().in), GetParam().file);
    std::string json;
    text::append_json_string(json, GetParam().in);
    EXPECT_EQ(json, "\"" + GetParam().json + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Escape,
    ::testing::Values(
        EscapeCase{"plain_and_chinese", "GB/T 50001 房屋", "GB/T 50001 房屋", "GB/T 50001 房屋",
                   "GB/T 50001 房屋", "GB/T 50001 房屋"},
        EscapeCase{"separators", "a\tb\rc\nd\\e\"", "a\\tb\\rc\\nd\\\\e\"", "a\tb\\x0Dc\nd\\e\"",
                   "a\tb\\x0Dc\nd\\e\"", "a\\u0009b\\u000Dc\\u000Ad\\\\e\\\""},
        EscapeCase{"record_ends", "a,b\r\nc\r", "a,b\\r\\nc\\r", "a,b\\x0D\nc\\x0D",
                   "a,b\r\nc\\x0D", "a,b\\u000D\\u000Ac\\u000D"},
        EscapeCase{"title_sequence", "\x1b]0;pwned\x07", "\\x1B]0;pwned\\x07", "\\x1B]0;pwned\\x07",
                   "\\x1B]0;pwned\\x07", "\\u001B]0;pwned\\u0007"},
        EscapeCase{"clear_screen", "\x1b[2J", "\\x1B[2J", "\\x1B[2J", "\\x1B[2J", "\\u001B[2J"},
        EscapeCase{"nul_and_del", std::string("a\0b\x7f", 4), "a\\x00b\\x7F", "a\\x00b\\x7F",
                   "a\\x00b\\x7F", "a\\u0000b\\u007F"},
        EscapeCase{"c1_controls",
                   "\xc2\x9b"
                   "31m\xc2\x85",
                   "\\x9B31m\\x85", "\\x9B31m\\x85", "\\x9B31m\\x85", "\\u009B31m\\u0085"},
        EscapeCase{"latin1_letters_stay", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9",
                   "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
        EscapeCase{"lone_c2_at_the_end", "\xc2", "\xc2", "\xc2", "\xc2", "\xc2"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FieldCase {
    const char* name;
    std::string in;
    std::string csv;
    std::string excel;
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
};

class Fields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Fields, QuotedOrMarkedAsText) {
    std::string csv;
    text::append_csv_field(csv, GetParam().in);
    EXPECT_EQ(csv, GetParam().csv);
    EXPECT_EQ(text::escape_excel_text(GetParam().in), GetParam().excel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fields,
    ::testing::Values(FieldCase{"plain", "GB/T 50001", "GB/T 50001", "GB/T 50001"},
                      FieldCase{"separators", "a,\"b\"\r\n", "\"a,\"\"b\"\"\r\n\"", "a,\"b\"\r\n"},
                      FieldCase{"formula", "=1+1", "'=1+1", "=1+1"},
                      FieldCase{"quoted_formula", "-1,2", "\"'-1,2\"", "-1,2"},
                      FieldCase{"excel_escape_kept", "a_x0041_b", "a_x0041_b", "a_x005F_x0041_b"},
                      FieldCase{"not_an_escape", "a_x00G1_", "a_x00G1_", "a_x00G1_"}),
    [](const auto& info) { return std::string(info.param.name); });

// The report's two forms: no text from the site may open a tag in the page,
// or end a cell or start a tag in the Markdown table.
TEST(Escape, HtmlAndMarkdownCells) {
    const struct {
        const char* name;
        std::string in;
        std::string html;
        std::string markdown;
    } cases[] = {
        {"plain", "GB/T 50001 房屋", "GB/T 50001 房屋", "GB/T 50001 房屋"},
        {"tag", "<script>a&b</script>", "&lt;script&gt;a&amp;b&lt;/script&gt;",
         "&lt;script&gt;a&amp;b&lt;/script&gt;"},
        {"quotes", "\"x\" 'y'", "&quot;x&quot; &#39;y&#39;", "\"x\" 'y'"},
        {"cell_end", "a|b\\|c", "a|b\\|c", "a\\|b\\\\\\|c"},
        {"line_ends", "a\r\nb\rc\nd", "a\nb\nc\nd", "a<br>b<br>c<br>d"},
        {"formatting", "*x* _y_ `z` [l](u) #", "*x* _y_ `z` [l](u) #",
         "\\*x\\* \\_y\\_ \\`z\\` \\[l\\](u) \\#"},
        {"controls", "\x1b[2J\xc2\x85", "\\x1B[2J\\x85", "\\x1B\\[2J\\x85"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::escape_html(c.in), c.html) << c.name;
        EXPECT_EQ(text::escape_markdown_cell(c.in), c.markdown) << c.name;
    }
}

// A path of any bytes shown as UTF-8 on one line: UTF-8 as it is, every
// other byte and every control as \xNN.
TEST(Escape, ShownPath) {
    const struct {
        const char* name;
        std::string in;
        std::string shown;
    } cases[] = {
        {"utf8", "/home/u/我的 清单/a\\b.csv", "/home/u/我的 清单/a\\b.csv"},
        {"gbk", "/d/\xB1\xED\xB8\xF1.csv", "/d/\\xB1\\xED\\xB8\\xF1.csv"},
        {"cut_sequence", "/d/\xE6\xB8", "/d/\\xE6\\xB8"},
        {"overlong", "/\xC0\xAF", "/\\xC0\\xAF"},
        {"controls", "a\nb\x7F\xC2\x85", "a\\x0Ab\\x7F\\x85"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::shown_path(c.in), c.shown) << c.name;
}

}  // namespace
