/*
 * Runs recognize over lines written in UTF-8 and converted to GBK, and compares each number found,
 * field by field, against the expected code, serial, year and normalized text. The main table test
 * also checks that byte offsets stay inside the line and that found numbers come in order without
 * overlap. For four-digit years it checks that the keyword recognition derives matches lookup's
 * normalization of the text. Further tests check offsets against full-width input, that GBK trail
 * bytes are never read as letters, and that every dash and space variant keeps a number whole. The
 * last group checks that an unreadable separator before a year is recorded in cut_by instead of
 * the number being read as undated.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lookup/normalize.h"
#include "numbers/recognize.h"
#include "text/gbk.h"

namespace {

using numbers::recognize;
using numbers::StandardNumber;
using text::Text;

// What one recognized number should hold; texts are ASCII.
struct Found {
    // code and text are normalized. code is uppercased with spaces dropped, so "DB 11/T" becomes
    // "DB11/T". text maps full-width forms to ASCII, turns any dash or colon before the year into
    // '-', and shrinks runs of spaces to one while keeping whether a space was written.
    std::string code, serial, year, text;
};

// One table row: name labels the test, and PrintTo makes gtest print only that name in failure
// messages.
struct RecognizeCase {
    const char* name;
    const char* line_utf8;  // converted to GBK before recognition
    // The expected numbers in input order, empty for prose that holds none.
    std::vector<Found> expected;
    friend void PrintTo(const RecognizeCase& c, std::ostream* os) { *os << c.name; }
};

class Recognize : public ::testing::TestWithParam<RecognizeCase> {};

TEST_P(Recognize, FindsEveryNumberAndNothingElse) {
    const RecognizeCase& c = GetParam();
    const Text line = text::utf8_to_gbk(c.line_utf8);
    const std::vector<StandardNumber> got = recognize(line);
    // Counts are checked first so the indexed loop below stays within both vectors.
    ASSERT_EQ(got.size(), c.expected.size()) << c.line_utf8;
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].code, c.expected[i].code);
        EXPECT_EQ(got[i].serial, c.expected[i].serial);
        EXPECT_EQ(got[i].year, c.expected[i].year);
        EXPECT_EQ(got[i].text, c.expected[i].text);
        // begin and end are byte offsets into the GBK line, so end may equal the line's size but
        // never pass it.
        ASSERT_LE(got[i].begin, got[i].end);
        ASSERT_LE(got[i].end, line.size());
        // Undated and two-digit-year numbers such as "GBJ 16-87" are left out. For the rest, the
        // keyword recognition derives must equal what lookup::search_keyword makes of the
        // normalized text.
        if (got[i].year.size() == 4) {  // what the list normalization would search for
            Text recognized = got[i].text;
            EXPECT_EQ(numbers::search_keyword_of(got[i]), lookup::search_keyword(recognized));
        }
        // Each number begins at or after the previous one's end, so results keep input order and
        // never overlap.
        if (i > 0) {
            EXPECT_LE(got[i - 1].end, got[i].begin);
        }
    }
}

// Shared by every form that normalizes to exactly "GB 50016-2014".
const std::vector<Found> kGb50016 = {{"GB", "50016", "2014", "GB 50016-2014"}};

// The cases read as rules. A year must be plausible: 1234 and 2999 reject the whole number, while
// 1950, 87 and 90 pass. A colon before the year counts as a dash. A code glued to a preceding word
// ("ReferenceGB") or in odd case ("Gxb") is no code. Unknown codes pass with a /T suffix but not
// with /X. A Chinese dash followed by a title leaves the number undated. List markers, titles,
// notes and tabs around a number stay out of its text.
INSTANTIATE_TEST_SUITE_P(
    Forms, Recognize,
    ::testing::Values(
        // The written forms of one number.
        RecognizeCase{
            "window_format", "GB/T50001-2010", {{"GB/T", "50001", "2010", "GB/T50001-2010"}}},
        RecognizeCase{"spaced", "JGJ/T 3-2010", {{"JGJ/T", "3", "2010", "JGJ/T 3-2010"}}},
        RecognizeCase{"em_dash", "GB50016—2014", {{"GB", "50016", "2014", "GB50016-2014"}}},
        RecognizeCase{"chinese_dash", "GB 50016——2014", kGb50016},
        RecognizeCase{"chinese_dash_before_title",
                      "GB 50016——建筑设计防火规范",
                      {{"GB", "50016", "", "GB 50016"}}},
        RecognizeCase{"en_dash", "GB 50016–2014", kGb50016},
        RecognizeCase{"full_width_hyphen",
                      "GB/T 50001－2017",
                      {{"GB/T", "50001", "2017", "GB/T 50001-2017"}}},
        RecognizeCase{"wide_tilde", "GB 50016～2014", kGb50016},
        RecognizeCase{"tilde", "GB 50016~2014", kGb50016},
        RecognizeCase{"colon_year", "ISO 9001:2015", {{"ISO", "9001", "2015", "ISO 9001-2015"}}},
        RecognizeCase{"all_full_width",
                      "ＧＢ５０００９－２０１２",
                      {{"GB", "50009", "2012", "GB50009-2012"}}},
        RecognizeCase{"full_width_slash_and_space",
                      "ＧＢ／Ｔ　５０００１－２０１０",
                      {{"GB/T", "50001", "2010", "GB/T 50001-2010"}}},
        RecognizeCase{"spaces_between_every_part",
                      "GB / T   50001 - 2017",
                      {{"GB/T", "50001", "2017", "GB / T 50001 - 2017"}}},
        RecognizeCase{"undated", "GB 50016", {{"GB", "50016", "", "GB 50016"}}},
        RecognizeCase{"undated_end_of_sentence", "见GB 50016.", {{"GB", "50016", "", "GB 50016"}}},
        RecognizeCase{"lowercase_known_code",
                      "gb/t 50001-2010",
                      {{"GB/T", "50001", "2010", "GB/T 50001-2010"}}},
        // Codes.
        RecognizeCase{
            "group_prefix", "T/CECS 10-2019", {{"T/CECS", "10", "2019", "T/CECS 10-2019"}}},
        RecognizeCase{"enterprise_prefix",
                      "Q/GDW 1799.1-2013",
                      {{"Q/GDW", "1799.1", "2013", "Q/GDW 1799.1-2013"}}},
        RecognizeCase{
            "local_code", "DB11/T 1234-2015", {{"DB11/T", "1234", "2015", "DB11/T 1234-2015"}}},
        RecognizeCase{"local_code_spaced",
                      "DB 11/T 1234-2015",
                      {{"DB11/T", "1234", "2015", "DB 11/T 1234-2015"}}},
        RecognizeCase{"local_code_without_suffix",
                      "DB11/ 1025-2013",
                      {{"DB11/", "1025", "2013", "DB11/ 1025-2013"}}},
        RecognizeCase{"local_serial_with_inner_dash",
                      "DBJ15-31-2016",
                      {{"DBJ", "15-31", "2016", "DBJ15-31-2016"}}},
        RecognizeCase{"local_serial_undated", "DBJ15-31", {{"DBJ", "15-31", "", "DBJ15-31"}}},
        RecognizeCase{"lettered_serial",
                      "JTG/T B02-01-2008",
                      {{"JTG/T", "B02-01", "2008", "JTG/T B02-01-2008"}}},
        RecognizeCase{
            "lettered_serial_undated", "JTG/T B02-01", {{"JTG/T", "B02-01", "", "JTG/T B02-01"}}},
        RecognizeCase{
            "lettered_serial_short", "JTG D60-2015", {{"JTG", "D60", "2015", "JTG D60-2015"}}},
        RecognizeCase{"dotted_serial", "GB/T 1.1-2009", {{"GB/T", "1.1", "2009", "GB/T 1.1-2009"}}},
        RecognizeCase{"two_digit_year", "GBJ 16-87", {{"GBJ", "16", "87", "GBJ 16-87"}}},
        RecognizeCase{"guide_z", "GB/Z 17626-2008", {{"GB/Z", "17626", "2008", "GB/Z 17626-2008"}}},
        RecognizeCase{"unknown_code_dated", "ABC 12-2020", {{"ABC", "12", "2020", "ABC 12-2020"}}},
        RecognizeCase{
            "unknown_code_with_suffix_undated", "XYZ/T 12", {{"XYZ/T", "12", "", "XYZ/T 12"}}},
        // What surrounds a number.
        RecognizeCase{"title_before_and_note_after",
                      "《建筑设计防火规范》GB 50016-2014（2018年版）", kGb50016},
        RecognizeCase{"title_after",
                      "GB/T 50001－2017 房屋建筑制图统一标准",
                      {{"GB/T", "50001", "2017", "GB/T 50001-2017"}}},
        RecognizeCase{"bare_title_before", "建筑设计防火规范GB 50016-2014", kGb50016},
        RecognizeCase{
            "ascii_note", "GB 50011-2010(2016年版)", {{"GB", "50011", "2010", "GB 50011-2010"}}},
        RecognizeCase{"excel_columns",
                      "GB 50009-2012\t建筑结构荷载规范",
                      {{"GB", "50009", "2012", "GB 50009-2012"}}},
        RecognizeCase{"list_number_dot", "1. GB 50016-2014", kGb50016},
        RecognizeCase{"list_number_dot_no_space", "1.GB 50016-2014", kGb50016},
        RecognizeCase{"list_number_comma", "2、GB 50016-2014", kGb50016},
        RecognizeCase{"list_number_brackets", "[3] GB 50016-2014", kGb50016},
        RecognizeCase{"list_number_parentheses", "(4)GB 50016-2014", kGb50016},
        RecognizeCase{"list_number_full_width_parentheses", "（5）GB 50016-2014", kGb50016},
        RecognizeCase{"list_number_circled", "①GB 50016-2014", kGb50016},
        RecognizeCase{"bullet", "• GB 50016-2014", kGb50016},
        RecognizeCase{"unclosed_title", "《建筑设计防火规范GB 50016-2014", kGb50016},
        RecognizeCase{"unpaired_bracket", "GB 50016-2014（2018年版", kGb50016},
        // Several on one line.
        RecognizeCase{"several_comma_list",
                      "GB 50016-2014、GB/T 50001-2017，JGJ 3-2010; CJJ 1-2008",
                      {{"GB", "50016", "2014", "GB 50016-2014"},
                       {"GB/T", "50001", "2017", "GB/T 50001-2017"},
                       {"JGJ", "3", "2010", "JGJ 3-2010"},
                       {"CJJ", "1", "2008", "CJJ 1-2008"}}},
        RecognizeCase{
            "several_spaces",
            "GB 50016-2014 GB 50222-2017",
            {{"GB", "50016", "2014", "GB 50016-2014"}, {"GB", "50222", "2017", "GB 50222-2017"}}},
        RecognizeCase{"several_undated_spaces",
                      "GB 50016 GB 50222",
                      {{"GB", "50016", "", "GB 50016"}, {"GB", "50222", "", "GB 50222"}}},
        RecognizeCase{
            "several_slash",
            "GB 50016-2014/GB 50222-2017",
            {{"GB", "50016", "2014", "GB 50016-2014"}, {"GB", "50222", "2017", "GB 50222-2017"}}},
        RecognizeCase{
            "several_in_titles",
            "《荷载规范》GB 50009-2012，《抗震规范》GB 50011-2010",
            {{"GB", "50009", "2012", "GB 50009-2012"}, {"GB", "50011", "2010", "GB 50011-2010"}}},
        // Prose that holds no number.
        RecognizeCase{"empty", "", {}}, RecognizeCase{"edition_note", "2018年版", {}},
        RecognizeCase{"clause", "第3.2.1条", {}}, RecognizeCase{"chinese_table", "表4", {}},
        RecognizeCase{"english_table", "Table 3", {}},
        RecognizeCase{"english_table_dated", "Table 3-2010", {}},
        RecognizeCase{"http_status", "HTTP 400", {}},
        RecognizeCase{"http_version", "HTTP/1.1 200 OK", {}},
        RecognizeCase{"plain_year", "1999", {}}, RecognizeCase{"date", "2014-05-01", {}},
        RecognizeCase{"date_after_word", "AD 2014-05-01", {}},
        RecognizeCase{"time", "AM 10:30", {}}, RecognizeCase{"particulate", "PM2.5", {}},
        RecognizeCase{"steel_grade", "Q235、C30混凝土、HRB400钢筋", {}},
        RecognizeCase{"encoding_name", "UTF-8", {}},
        RecognizeCase{"code_without_serial", "GB/T", {}},
        RecognizeCase{"code_inside_word", "ReferenceGB 50016-2014", {}},
        RecognizeCase{"disk_size", "4TB 2014", {}}, RecognizeCase{"single_letter", "A 1-2010", {}},
        RecognizeCase{"mixed_case_word", "Gxb 50016-2014", {}},
        // Numbers of other kinds, beside standards that look like them.
        RecognizeCase{"project_number", "项目编号SJ2025-0123", {}},
        RecognizeCase{"sector_standard_like_project",
                      "SJ/T 11364-2014",
                      {{"SJ/T", "11364", "2014", "SJ/T 11364-2014"}}},
        RecognizeCase{"contract_number", "合同编号：HT-2024-015", {}},
        RecognizeCase{"drawing_atlas", "图集12J201", {}},
        RecognizeCase{"telephone", "电话：010-62345678", {}},
        RecognizeCase{"telephone_after_code", "TEL 0571-2023", {}},
        RecognizeCase{"telephone_long", "TEL 021-12345678", {}},
        RecognizeCase{"year_before_standards", "GB 50016-1234", {}},
        RecognizeCase{"year_after_next", "GB 50016-2999", {}},
        RecognizeCase{"unknown_code_odd_suffix", "HT/X 12-2020", {}},
        RecognizeCase{
            "association_two_digit_year", "CECS 24:90", {{"CECS", "24", "90", "CECS 24-90"}}},
        RecognizeCase{"old_national_two_digit_year",
                      "GBJ 16-87（2001年版）",
                      {{"GBJ", "16", "87", "GBJ 16-87"}}},
        RecognizeCase{"first_national_year", "GB 1-1950", {{"GB", "1", "1950", "GB 1-1950"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The prefix is Chinese and the number is typed full-width at two GBK bytes per character. So
// begin and end are byte offsets into the line as written, while text is the shorter ASCII form,
// and the edition note lies past end.
TEST(RecognizeOffsets, CoverTheNumberAsWrittenInTheInput) {
    const Text prefix = GBK("1、《规范》");
    const Text written = GBK("ＧＢ　５００１６－２０１４");
    const Text line = prefix + written + GBK("（2018年版）");
    const std::vector<StandardNumber> got = recognize(line);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].begin, prefix.size());
    EXPECT_EQ(got[0].end, prefix.size() + written.size());
    EXPECT_EQ(got[0].text, "GB 50016-2014");
}

// A byte that looks like a letter may be the second half of a Chinese
// character: recognition walks characters, not bytes.
TEST(RecognizeCharacters, TrailByteIsNeverPartOfANumber) {
    // Scanned byte by byte, this 'G' followed by "B" would look like the code GB; read as
    // characters, no code starts here.
    const Text trail_g = "\x81\x47";  // one character whose second byte is 'G'
    EXPECT_TRUE(recognize(trail_g + "B 50016-2014").empty());
    // Were 'A' taken as a letter, "AGB" would be a code glued to a word and be rejected. Instead
    // the number starts right after the two-byte character, at offset 2.
    const Text trail_a = "\x81\x41";  // ends in 'A', which must not glue onto GB
    ASSERT_EQ(recognize(trail_a + "GB 50016-2014").size(), 1u);
    EXPECT_EQ(recognize(trail_a + "GB 50016-2014")[0].begin, 2u);
}

// Every dash and space a number is typed with, as the conversion from
// UTF-8 leaves it: the year stays with its number.
TEST(RecognizeDashesAndSpaces, EveryOneKeepsTheNumberWhole) {
    // Whatever form utf8_to_gbk gives each of these characters, it must end up as an ASCII '-' in
    // text with the year still attached.
    const char* const dashes[] = {"-",      "\u2010", "\u2011", "\u2012", "\u2013", "\u2014",
                                  "\u2015", "\u2212", "\uFE58", "\uFE63", "\uFF0D", "\u00AD"};
    for (const char* dash : dashes) {
        const auto got = recognize(text::utf8_to_gbk(std::string("GB 50016") + dash + "2006"));
        ASSERT_EQ(got.size(), 1u) << dash;
        EXPECT_EQ(got[0].text, "GB 50016-2006") << dash;
    }
    // The list includes a zero-width space, a tab and CRLF, and each one between code and serial
    // becomes a single ASCII space in text.
    const char* const spaces[] = {" ",      "\u00A0", "\u2002", "\u2003", "\u2004", "\u2005",
                                  "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u200B",
                                  "\u202F", "\u3000", "\t",     "\r\n"};
    for (const char* space : spaces) {
        const auto got = recognize(text::utf8_to_gbk(std::string("GB") + space + "50016-2006"));
        ASSERT_EQ(got.size(), 1u) << space;
        EXPECT_EQ(got[0].text, "GB 50016-2006") << space;
    }
}

// cut_by is compared after converting it back to UTF-8.
struct CutCase {
    const char* name;
    const char* line_utf8;
    const char* cut_by_utf8;  // "" for a number read as undated
};

class RecognizeCut : public ::testing::TestWithParam<CutCase> {};

// A character where the dash should be, and a year after it: the number is
// marked, never an undated one.
TEST_P(RecognizeCut, MarksTheNumberWhoseYearCannotBeRead) {
    const auto got = recognize(text::utf8_to_gbk(GetParam().line_utf8));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "GB 50016");
    EXPECT_EQ(got[0].year, "");
    // Characters with no GBK form, and U+FFFD, come back as "?". A comma or space before a year
    // written with 年, or a mark with no four-digit year after it, leaves cut_by empty.
    EXPECT_EQ(text::gbk_to_utf8(got[0].cut_by), GetParam().cut_by_utf8);
}

// The first three cases differ only in how the bad character is written, yet all three expect the
// same "?" in cut_by.
INSTANTIATE_TEST_SUITE_P(Cases, RecognizeCut,
                         ::testing::Values(CutCase{"no_gbk_form", "GB 50016\u2E3A2006", "?"},
                                           CutCase{"question_mark", "GB 50016?2006", "?"},
                                           CutCase{"replacement_character", "GB 50016\uFFFD2006",
                                                   "?"},
                                           CutCase{"middle_dot", "GB 50016·2006", "·"},
                                           CutCase{"star", "GB 50016★2006", "★"},
                                           CutCase{"underscore", "GB 50016_2006", "_"},
                                           CutCase{"comma_then_year", "GB 50016，2006年修订", ""},
                                           CutCase{"space_then_year", "GB 50016 2006年修订", ""},
                                           CutCase{"mark_then_no_year", "GB 50016?", ""},
                                           CutCase{"mark_then_serial", "GB 50016?123", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
