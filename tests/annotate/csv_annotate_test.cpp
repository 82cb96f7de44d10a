// Tables handed back: each record's own bytes, delimiter, line break and
// encoding kept, the results appended; read back by Python's csv module.
#include <gtest/gtest.h>

#include <string>

#include "annotate/annotate.h"
#include "tests/annotate/annotate_support.h"
#include "text/codepage.h"

namespace annotate {
namespace {

using annotatetest::ScratchDir;

// One parametrized case: its name becomes the test's suffix through the lambda given to each
// suite, and the input bytes, delimiter and annotation go to annotate_csv, whose output file must
// equal `expected` byte for byte.
struct TableCase {
    const char* name;
    std::string input;
    char delimiter;
    Annotation annotation;
    std::string expected;
};

// Each case gets its own scratch folder from ScratchDir, so the fixed name out.csv never collides
// between cases.
class CsvTable : public ScratchDir, public ::testing::WithParamInterface<TableCase> {};

// The comparison is on raw bytes, so a lost BOM, a changed line break, a changed encoding or extra
// quoting fails the case even where the text would read the same.
TEST_P(CsvTable, AppendsToEveryRecord) {
    const TableCase& c = GetParam();
    const Result r = annotate_csv(c.input, c.delimiter, c.annotation, path("out.csv"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(read(path("out.csv")), c.expected);
}

// Two titles and results for record 2 only, with record 1 as the header. Record 3 of a table
// therefore gets empty fields ("GB 2,y,,"), and "a,b" comes out quoted because it holds the comma
// delimiter.
const Annotation kTwoColumns{{"状态", "说明"}, {{2, {"现行", "a,b"}}}, 1};

// Fresh tables, with no earlier result columns. Record numbers count records, not lines, which is
// why the quoted line break in QuotedLineBreak leaves "GB 2,z" as record 3.
INSTANTIATE_TEST_SUITE_P(
    Tables, CsvTable,
    ::testing::Values(
        TableCase{"Utf8Lf", "no,name\nGB 1,x\nGB 2,y\n", ',', kTwoColumns,
                  "no,name,状态,说明\nGB 1,x,现行,\"a,b\"\nGB 2,y,,\n"},
        TableCase{"BomCrLfNoLastBreak", "\xEF\xBB\xBFno\r\nGB 1\r\nGB 2", ',', kTwoColumns,
                  "\xEF\xBB\xBFno,状态,说明\r\nGB 1,现行,\"a,b\"\r\nGB 2,,"},
        // A quoted field's line break is inside record 2, not a record.
        TableCase{"QuotedLineBreak", "no,note\n\"GB\n1\",\"say \"\"hi\"\"\"\nGB 2,z\n", ',',
                  Annotation{{"s"}, {{2, {"q\"t"}}, {3, {"line\nbreak"}}}, 1},
                  "no,note,s\n\"GB\n1\",\"say \"\"hi\"\"\",\"q\"\"t\"\nGB 2,z,\"line\nbreak\"\n"},
        TableCase{"MixedBreaksStayEach", "a\r\nb\nc\rd", ',',
                  Annotation{{"s"}, {{2, {"x"}}, {4, {"y"}}}, 1}, "a,s\r\nb,x\nc,\rd,y"},
        TableCase{"TabsWithCommasUnquoted", "no\tname\nGB 1\tx\n", '\t',
                  Annotation{{"s"}, {{2, {"a,b"}}}, 1}, "no\tname\ts\nGB 1\tx\ta,b\n"},
        TableCase{"BlankLineIsARecord", "a\n\nb\n", ',', Annotation{{"s"}, {{3, {"x"}}}, 1},
                  "a,s\n,\nb,x\n"},
        // Text from the site that a spreadsheet would run as a formula stays text.
        TableCase{"CsvFormulasStayText", "no\nGB 1\nGB 2\n", ',',
                  Annotation{{"s", "t"},
                             {{2, {"=HYPERLINK(\"http://x\",\"点我\")", "+1"}}, {3, {"-2", "@x"}}},
                             1},
                  "no,s,t\nGB 1,\"'=HYPERLINK(\"\"http://x\"\",\"\"点我\"\")\",'+1\n"
                  "GB 2,'-2,'@x\n"},
        TableCase{"TsvFormulasStayText", "no\nGB 1\n", '\t',
                  Annotation{{"s", "t", "u"}, {{2, {"\tx", "\rx", "GB 1-2020"}}}, 1},
                  "no\ts\tt\tu\nGB 1\t\"'\tx\"\t\"'\rx\"\tGB 1-2020\n"},
        TableCase{"GbkFormulaStaysText", "\xB1\xEA\n\xB1\xEA\n", ',',
                  Annotation{{"s"}, {{2, {"=现行"}}}, 1},
                  "\xB1\xEA,s\n\xB1\xEA,'=\xCF\xD6\xD0\xD0\n"},
        TableCase{"Gbk", "\xB1\xEA\xD7\xBC\n\xB1\xEA\n", ',',
                  Annotation{{"状态"}, {{2, {"现行"}}}, 1},
                  "\xB1\xEA\xD7\xBC,\xD7\xB4\xCC\xAC\n\xB1\xEA,\xCF\xD6\xD0\xD0\n"},
        TableCase{"Utf16Le",
                  std::string("\xFF\xFE"
                              "a\0\n\0b\0",
                              8),
                  ',', Annotation{{"s"}, {{2, {"现"}}}, 1},
                  std::string("\xFF\xFE"
                              "a\0,\0s\0\n\0b\0,\0\xB0\x73",
                              16)},
        TableCase{"Utf16Be", std::string("\xFE\xFF\0a\0\n\0b", 8), ',',
                  Annotation{{"s"}, {{2, {"现"}}}, 1},
                  std::string("\xFE\xFF\0a\0,\0s\0\n\0b\0,\x73\xB0", 16)}),
    [](const auto& info) { return std::string(info.param.name); });

// A table annotated before: the header names our columns, so their fields
// are written again where they stand and the user's fields stay as typed.
INSTANTIATE_TEST_SUITE_P(
    AnnotatedBefore, CsvTable,
    ::testing::Values(
        TableCase{"FieldsReplacedOthersKept", "no,状态,说明,memo\nGB 1,旧,old,mine\nGB 2,x,y,z\n",
                  ',', kTwoColumns, "no,状态,说明,memo\nGB 1,现行,\"a,b\",mine\nGB 2,x,y,z\n"},
        TableCase{"MissingTitleAppended", "no,状态\nGB 1,旧\nGB 2,x\n", ',', kTwoColumns,
                  "no,状态,说明\nGB 1,现行,\"a,b\"\nGB 2,x,\n"},
        // The user's own 说明 is not ours: ours begin with the first title.
        TableCase{"UsersOwnTitleLeftOfOursKept", "说明,no,状态\nmine,GB 1,旧\n", ',', kTwoColumns,
                  "说明,no,状态,说明\nmine,GB 1,现行,\"a,b\"\n"},
        TableCase{"UsersOwnTitleWithoutOursKept", "说明,no\nmine,GB 1\n", ',', kTwoColumns,
                  "说明,no,状态,说明\nmine,GB 1,现行,\"a,b\"\n"},
        TableCase{"ShortRecordPadded", "no,x,状态\nGB 1\n", ',',
                  Annotation{{"状态"}, {{2, {"现行"}}}, 1}, "no,x,状态\nGB 1,,现行\n"},
        TableCase{"QuotedTitleFound", "no,\" 状态\"\r\nGB 1,\"旧\"\r\n", ',',
                  Annotation{{"状态"}, {{2, {"现行"}}}, 1}, "no,\" 状态\"\r\nGB 1,现行\r\n"},
        TableCase{"EmptiedResultClearsTheField", "no\t状态\t说明\nGB 1\t旧\told\n", '\t',
                  Annotation{{"状态", "说明"}, {{2, {"现行", ""}}}, 1},
                  "no\t状态\t说明\nGB 1\t现行\t\n"},
        TableCase{"GbkTitleFound", text::utf8_to_gbk("标,状态\n标,旧\n"), ',',
                  Annotation{{"状态"}, {{2, {"现行"}}}, 1},
                  text::utf8_to_gbk("标,状态\n标,现行\n")},
        TableCase{"Utf16TitleFound",
                  std::string("\xFF\xFE"
                              "a\0,\0s\0\n\0b\0,\0x\0",
                              16),
                  ',', Annotation{{"s"}, {{2, {"现"}}}, 1},
                  std::string("\xFF\xFE"
                              "a\0,\0s\0\n\0b\0,\0\xB0\x73",
                              16)}),
    [](const auto& info) { return std::string(info.param.name); });

// The second run reads the first run's output, so its header already names both titles and they
// are written in place rather than appended again. Record 2's "" clears 说明. Record 3 has no result
// this time and keeps "未知,y" from the first run.
TEST_F(ScratchDir, AnnotatingTwiceGivesTheSameColumnsWithTheNewValues) {
    const std::string table = "序号,标准编号\n1,GB 1\n2,GB 2\n";
    ASSERT_TRUE(
        annotate_csv(table, ',',
                     Annotation{{"状态", "说明"}, {{2, {"现行", "x"}}, {3, {"未知", "y"}}}, 1},
                     path("once.csv"))
            .ok);
    ASSERT_TRUE(annotate_csv(read(path("once.csv")), ',',
                             Annotation{{"状态", "说明"}, {{2, {"有新标准", ""}}}, 1},
                             path("twice.csv"))
                    .ok);
    EXPECT_EQ(read(path("twice.csv")),
              "序号,标准编号,状态,说明\n1,GB 1,有新标准,\n2,GB 2,未知,y\n");
}

// The same table in each encoding, read back by Python's csv module.
TEST_F(ScratchDir, EveryEncodingReadsBackWithTheResults) {
    // The quoted second field holds both a comma and CRLF, so record 2 spans two lines. Each
    // encoding must keep that field whole and still put the results on record 2.
    const std::string table = "序号,标准编号\r\n1,\"GB/T 50001,\r\n2010\"\r\n2,GB 50016-2014\r\n";
    const Annotation a{{"是否现行", "最新标准编号"}, {{2, {"现行", "GB/T 50001-2017"}}}, 1};
    // Each encoding is paired with the codec name the Python helper decodes with. An empty `bytes`
    // marks the UTF-16 forms, which are built in the loop.
    const struct {
        const char* name;
        std::string bytes;
        const char* python;
    } encodings[] = {
        {"utf-8", table, "utf-8"},
        {"utf-8 BOM", "\xEF\xBB\xBF" + table, "utf-8-sig"},
        {"gbk", text::utf8_to_gbk(table), "gbk"},
        {"utf-16le", "", "utf-16"},
        {"utf-16be", "", "utf-16"},
    };
    for (const auto& e : encodings) {
        std::string bytes = e.bytes;
        // Each code point is cast straight to one char16_t. This holds because every character in
        // the table lies in the Basic Multilingual Plane, so none needs a surrogate pair.
        if (bytes.empty()) {
            const bool big = std::string(e.name) == "utf-16be";
            bytes = big ? "\xFE\xFF" : "\xFF\xFE";
            std::u16string units;
            for (const char32_t cp : std::u32string{
                     U"序号,标准编号\r\n1,\"GB/T 50001,\r\n2010\"\r\n2,GB 50016-2014\r\n"})
                units.push_back(static_cast<char16_t>(cp));
            // After the BOM, each unit is split into high and low bytes and written high-first for
            // big-endian or low-first for little-endian, e.g. 0x5E8F becomes 5E 8F or 8F 5E.
            for (const char16_t u : units) {
                const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
                bytes += big ? std::string{hi, lo} : std::string{lo, hi};
            }
        }
        const std::string out = path("out.csv");
        ASSERT_TRUE(annotate_csv(bytes, ',', a, out).ok) << e.name;
        // The helper prints facts such as "records - 3", "fields 2 4" and "field 2,3 <hex>". Field
        // values come hex-encoded so that line breaks and commas inside them survive the
        // one-line-per-fact format.
        const auto facts = annotatetest::run_helper({"csv", out, e.python, ","});
        // A missing field yields "<absent>" instead of throwing, so the EXPECT below names which
        // field is gone.
        const auto field = [&](const char* at) {
            const auto it = facts.find(std::string("field ") + at);
            return it == facts.end() ? "<absent>" : annotatetest::from_hex(it->second);
        };
        // Three records and four fields each: the embedded CRLF did not split record 2, and both
        // result columns reached every record, including record 3, which has no result.
        EXPECT_EQ(facts.at("records -"), "3") << e.name;
        for (const char* record : {"1", "2", "3"})
            EXPECT_EQ(facts.at(std::string("fields ") + record), "4") << e.name << " " << record;
        EXPECT_EQ(field("1,3"), "是否现行") << e.name;
        EXPECT_EQ(field("1,4"), "最新标准编号") << e.name;
        // The embedded CRLF survives intact after the round trip through the encoding and back
        // through the csv module.
        EXPECT_EQ(field("2,2"), "GB/T 50001,\r\n2010") << e.name;
        EXPECT_EQ(field("2,3"), "现行") << e.name;
        EXPECT_EQ(field("2,4"), "GB/T 50001-2017") << e.name;
        EXPECT_EQ(field("3,3"), "") << e.name;
    }
}

// Header record 0 means no record is known to be the header. With nothing on record 1, the titles
// are written there and the message says so.
TEST_F(ScratchDir, UnknownHeaderPutsTitlesOnTheFirstRecordAndSaysSo) {
    const Result r =
        annotate_csv("GB 1\nGB 2\n", ',', Annotation{{"s"}, {{2, {"x"}}}, 0}, path("out.csv"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NE(r.message.find("结果列的标题写在第 1 条记录"), std::string::npos) << r.message;
    EXPECT_EQ(read(path("out.csv")), "GB 1,s\nGB 2,x\n");
}

// Titles never take the place of a result.
TEST_F(ScratchDir, UnknownHeaderWithAResultOnTheFirstRecordKeepsTheResult) {
    const Result r =
        annotate_csv("GB 1\nGB 2\n", ',', Annotation{{"s"}, {{1, {"x"}}}, 0}, path("out.csv"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NE(r.message.find("结果列没有标题"), std::string::npos) << r.message;
    EXPECT_EQ(read(path("out.csv")), "GB 1,x\nGB 2,\n");
}

// The bytes are read into memory before annotating, so the output may be the input file itself.
// The listing proves that no temporary file is left beside it.
TEST_F(ScratchDir, TheInputItselfCanBeTheOutput) {
    write(path("list.csv"), "no\nGB 1\n");
    const std::string bytes = read(path("list.csv"));
    ASSERT_TRUE(annotate_csv(bytes, ',', Annotation{{"s"}, {{2, {"x"}}}, 1}, path("list.csv")).ok);
    EXPECT_EQ(read(path("list.csv")), "no,s\nGB 1,x\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"list.csv"});
}

// Each refusal must report its reason and leave the scratch folder empty. That means no partial
// output file and no temporary file, even when annotate_csv stops midway.
TEST_F(ScratchDir, RefusedTablesWriteNothing) {
    const struct {
        const char* name;
        std::string input;
        Annotation annotation;
        std::string error;
    } cases[] = {
        {"unclosed quote", "a\n\"b\nc\n", Annotation{{"s"}, {}, 1}, "第 2 行开始的引号没有闭合"},
        {"zero byte", std::string("a\0b\n", 4), Annotation{{"s"}, {}, 1}, "零字节"},
        {"empty", "", Annotation{{"s"}, {}, 1}, "没有记录"},
        {"record past the end", "a\nb\n", Annotation{{"s"}, {{3, {"x"}}}, 1},
         "第 3 条记录不在文件里"},
        {"too few cells", "a\nb\n", Annotation{{"s", "t"}, {{2, {"x"}}}, 1}, "有 1 个结果"},
        {"no titles", "a\nb\n", Annotation{{}, {}, 1}, "没有要加的结果列"},
        {"results on the header", "a\nb\n", Annotation{{"s"}, {{1, {"x"}}}, 1}, "也有结果"},
    };
    // The same out.csv name is reused for every case; the empty listing after each case shows that
    // no earlier case left a file behind.
    for (const auto& c : cases) {
        const Result r = annotate_csv(c.input, ',', c.annotation, path("out.csv"));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.message.find(c.error), std::string::npos) << c.name << ": " << r.message;
        EXPECT_TRUE(listing().empty()) << c.name;
    }
    // A target inside a folder that does not exist fails at writing rather than at reading, and
    // the message must say so.
    const Result r = annotate_csv("a\n", ',', Annotation{{"s"}, {}, 1}, path("no/such/dir.csv"));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("无法写入"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace annotate
