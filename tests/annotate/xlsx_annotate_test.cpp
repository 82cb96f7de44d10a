// Workbooks handed back: made by openpyxl, annotated, read back by openpyxl
// with every original fact still there and the results where they belong.
#include <gtest/gtest.h>

#include <string>

#include "annotate/annotate.h"
#include "tests/annotate/annotate_support.h"

namespace annotate {
namespace {

using annotatetest::Facts;
using annotatetest::to_hex;

const std::string kSheet = to_hex("外来文件清单");

class Workbook : public annotatetest::ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        annotatetest::run_helper({"register", path("register.xlsx")});
        bytes_ = read(path("register.xlsx"));
        ASSERT_FALSE(bytes_.empty());
    }
    std::string value(const Facts& facts, const std::string& ref) {
        const auto it = facts.find("value " + kSheet + "!" + ref);
        if (it == facts.end()) return "<absent>";
        const std::size_t colon = it->second.find(':');
        return it->second.substr(0, colon + 1) +
               annotatetest::from_hex(it->second.substr(colon + 1));
    }
    std::string bytes_;
};

const Annotation kResults{
    {"是否现行", "最新标准编号", "最新标准名称", "本版状态", "说明", "查询日期", "较上次变化"},
    {
        {3, {"否", "GB/T 50001-2017", "房屋建筑制图统一标准", "被代替", "", "2024-05-01", "新"}},
        {6, {"", "", "", "", "未找到", "2024-05-01", ""}},          // an empty row: no element
        {9, {"是", "", "", "现行", "", "2024-05-01", ""}},          // a row element without cells
        {12, {"是", "", "", "现行", "a & <b>", "2024-05-01", ""}},  // past the last row
    },
    2};

TEST_F(Workbook, KeepsEveryOriginalFactAndAddsTheResults) {
    ASSERT_TRUE(annotate_xlsx(bytes_, {kResults}, path("out.xlsx")).ok);
    const Facts before = annotatetest::run_helper({"dump", path("register.xlsx")});
    const Facts after = annotatetest::run_helper({"dump", path("out.xlsx")});
    // Cells, styles, merged ranges, widths, both sheets and every other entry.
    for (const auto& [key, v] : before) {
        if (key == "dimension -" || key == "last -") continue;  // the sheet's own facts
        const auto it = after.find(key);
        ASSERT_NE(it, after.end()) << key;
        EXPECT_EQ(it->second, v) << key;
    }
    EXPECT_EQ(value(after, "F2"), "str:是否现行");
    EXPECT_EQ(value(after, "L2"), "str:较上次变化");
    EXPECT_EQ(value(after, "G3"), "str:GB/T 50001-2017");
    EXPECT_EQ(value(after, "J3"), "<absent>");  // an empty result is no cell
    EXPECT_EQ(value(after, "J6"), "str:未找到");
    EXPECT_EQ(value(after, "F9"), "str:是");
    EXPECT_EQ(value(after, "J12"), "str:a & <b>");
    EXPECT_EQ(value(after, "F4"), "<absent>");  // rows without results get no cells
    EXPECT_EQ(after.at("dimension -"), "A1:L12");
    std::size_t added = 0;
    for (const auto& [key, v] : after)
        added += key.starts_with("value ") && !before.contains(key);
    EXPECT_EQ(added, 7u + 6 + 2 + 3 + 4);  // the titles and the nonempty results
}

TEST_F(Workbook, UnknownHeaderPutsTitlesOnRowOneAndSaysSo) {
    Annotation a = kResults;
    a.header_row = 0;
    const Result r = annotate_xlsx(bytes_, {a}, path("out.xlsx"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NE(r.message.find("结果列的标题写在第 1 行"), std::string::npos) << r.message;
    const Facts after = annotatetest::run_helper({"dump", path("out.xlsx")});
    EXPECT_EQ(value(after, "F1"), "str:是否现行");
    EXPECT_EQ(value(after, "F2"), "<absent>");
}

TEST_F(Workbook, TheInputItselfCanBeTheOutput) {
    ASSERT_TRUE(annotate_xlsx(bytes_, {kResults}, path("register.xlsx")).ok);
    const Facts after = annotatetest::run_helper({"dump", path("register.xlsx")});
    EXPECT_EQ(value(after, "G3"), "str:GB/T 50001-2017");
    EXPECT_EQ(value(after, "B3"), "str:GB/T50001-2010");
    EXPECT_EQ(listing(), std::vector<std::string>{"register.xlsx"});
}

const Annotation kNextMonth{
    kResults.titles,
    {
        {3, {"是", "GB/T 50001-2024", "房屋建筑制图统一标准", "现行", "", "2024-06-01", "变化"}},
        {6, {"未知", "", "", "", "", "2024-06-01", ""}},  // its reason gone
    },
    2};

// A workbook written back has its changed sheet as the archive's last entry,
// which is where the archive's writer keeps the bytes before it and clones
// their buffer: the second write-back must neither free the caller's bytes
// nor lose the first one's columns. Run under the ASan build too.
TEST_F(Workbook, AWorkbookWrittenBackIsWrittenBackAgainInTheSameColumns) {
    ASSERT_TRUE(annotate_xlsx(bytes_, {kResults}, path("once.xlsx")).ok);
    const Facts once = annotatetest::run_helper({"dump", path("once.xlsx")});
    ASSERT_EQ(once.at("last -"), to_hex("xl/worksheets/sheet1.xml"));
    for (const char* target : {"twice.xlsx", "once.xlsx"}) {  // elsewhere, then in place
        const std::string annotated = read(path("once.xlsx"));
        const Result r = annotate_xlsx(annotated, {kNextMonth}, path(target));
        ASSERT_TRUE(r.ok) << target << ": " << r.message;
        const Facts twice = annotatetest::run_helper({"dump", path(target)});
        EXPECT_EQ(value(twice, "F2"), "str:是否现行") << target;
        EXPECT_EQ(value(twice, "L2"), "str:较上次变化") << target;
        EXPECT_EQ(value(twice, "M2"), "<absent>") << target;  // no second set of columns
        EXPECT_EQ(value(twice, "G3"), "str:GB/T 50001-2024") << target;
        EXPECT_EQ(value(twice, "L3"), "str:变化") << target;
        EXPECT_EQ(value(twice, "J6"), "<absent>") << target;
        EXPECT_EQ(value(twice, "F6"), "str:未知") << target;
        EXPECT_EQ(value(twice, "F9"), "str:是")
            << target;  // a row without new results keeps its own
        EXPECT_EQ(value(twice, "B3"), "str:GB/T50001-2010") << target;
        EXPECT_EQ(twice.at("dimension -"), "A1:L12") << target;
    }
}

// Saved by the user in between: the titles now in the shared strings, a note
// of theirs right of our columns, their own value in one of ours.
TEST_F(Workbook, ARegisterTheUserSavedIsUpdatedWhereItsColumnsStand) {
    ASSERT_TRUE(annotate_xlsx(bytes_, {kResults}, path("once.xlsx")).ok);
    annotatetest::run_helper({"edit", path("once.xlsx"), path("edited.xlsx")});
    const std::string edited = read(path("edited.xlsx"));
    const Result r = annotate_xlsx(edited, {kNextMonth}, path("twice.xlsx"));
    ASSERT_TRUE(r.ok) << r.message;
    const Facts before = annotatetest::run_helper({"dump", path("edited.xlsx")});
    const Facts after = annotatetest::run_helper({"dump", path("twice.xlsx")});
    EXPECT_EQ(value(after, "F2"), "str:是否现行");
    EXPECT_EQ(value(after, "M2"), "<absent>");
    EXPECT_EQ(value(after, "F3"), "str:是");
    EXPECT_EQ(value(after, "I3"), "str:现行");
    EXPECT_EQ(value(after, "J3"), "<absent>");
    EXPECT_EQ(value(after, "K3"), "str:2024-06-01");
    EXPECT_EQ(value(after, "M3"), "str:用户备注");  // theirs, right of ours
    EXPECT_EQ(value(after, "D3"), "str:质量部");
    EXPECT_EQ(value(after, "F4"), "str:手填");  // a row with no result keeps what they typed
    EXPECT_EQ(value(after, "J6"), "<absent>");  // a row with results has all ours written
    EXPECT_EQ(value(after, "F6"), "str:未知");
    // Everything outside the rows given results is as the user left it.
    for (const auto& [key, v] : before) {
        if (!key.starts_with("value ") || key.ends_with("3") || key.ends_with("6")) continue;
        EXPECT_EQ(after.count(key) ? after.at(key) : "<absent>", v) << key;
    }
}

// Results as the register file writer gives them: a status column with its
// fills and a date column.
Annotation styled(int header_row, std::map<int, std::vector<std::string>> rows) {
    Annotation a{
        {"状态", "最新标准编号", "最新标准名称", "本版状态", "说明", "查询日期", "较上次变化"},
        std::move(rows),
        header_row};
    a.status_column = 0;
    a.date_column = 5;
    a.status_fills = {{"现行", 0xC6EFCE}, {"有新标准", 0xFFE699}};
    return a;
}

const Annotation kStyled = styled(
    2, {
           {3, {"现行", "", "", "现行", "", "2024-05-01", ""}},
           {4, {"有新标准", "GB 50016-2024", "", "", "", "2024-05-01；2024-05-02", ""}},
           {6, {"未知", "", "", "", "未找到", "2024-05-01", ""}},  // a row without an element
       });

// Every list in the styles part counts its children right, and the package
// names the part.
void expect_counts_right(const std::string& workbook) {
    const Facts styles = annotatetest::run_helper({"styles", workbook});
    EXPECT_EQ(styles.at("typed -"), "1");
    std::size_t lists = 0;
    for (const auto& [key, v] : styles) {
        if (!key.starts_with("count ")) continue;
        ++lists;
        const std::size_t slash = v.find('/');
        EXPECT_EQ(v.substr(0, slash), v.substr(slash + 1)) << key;
    }
    EXPECT_GE(lists, 3u);
}

TEST_F(Workbook, ResultsTakeTheRegistersStyle) {
    ASSERT_TRUE(annotate_xlsx(bytes_, {kStyled}, path("once.xlsx")).ok);
    // Twice: the second run restyles its own columns the same way.
    ASSERT_TRUE(annotate_xlsx(read(path("once.xlsx")), {kStyled}, path("out.xlsx")).ok);
    for (const char* name : {"once.xlsx", "out.xlsx"}) {
        const std::string out = path(name);
        const Facts after = annotatetest::run_helper({"dump", out});
        const auto fact = [&](const std::string& kind, const std::string& ref) {
            const auto it = after.find(kind + " " + kSheet + "!" + ref);
            return it == after.end() ? std::string("<absent>") : it->second;
        };
        for (const char* title : {"F2", "L2"}) {  // the header's bold, fill and border
            EXPECT_EQ(fact("bold", title), "1") << name << " " << title;
            EXPECT_EQ(fact("fill", title), "solid:00FFFF00") << name << " " << title;
            EXPECT_EQ(fact("border", title), "medium") << name << " " << title;
        }
        EXPECT_EQ(fact("italic", "G3"), "1") << name;  // the row's own style
        EXPECT_EQ(fact("italic", "F3"), "1") << name;  // under the status fill
        EXPECT_EQ(fact("italic", "G4"), "<absent>") << name;
        EXPECT_EQ(fact("fill", "F3"), "solid:FFC6EFCE") << name;
        EXPECT_EQ(fact("fill", "F4"), "solid:FFFFE699") << name;
        EXPECT_EQ(fact("fill", "I3"), "<absent>") << name;  // 现行 outside the status column
        EXPECT_EQ(fact("fill", "F6"), "<absent>") << name;  // a status without a fill given
        // 查询日期 a date in the register's own date format (that of E4).
        EXPECT_EQ(value(after, "K3"), "datetime:2024-05-01 00:00:00") << name;
        EXPECT_EQ(fact("format", "K3"), fact("format", "E4")) << name;
        EXPECT_EQ(fact("italic", "K3"), "1") << name;
        EXPECT_EQ(value(after, "K6"), "datetime:2024-05-01 00:00:00") << name;
        EXPECT_EQ(value(after, "K4"), "str:2024-05-01；2024-05-02") << name;  // two dates stay text
        EXPECT_EQ(value(after, "F4"), "str:有新标准") << name;
        // Widths fit the longest text, a CJK character counting two.
        EXPECT_EQ(fact("width", "F"), "10.0") << name;  // 有新标准 and 2
        EXPECT_EQ(fact("width", "K"), "24.0") << name;  // two dates, "；" and 2
        expect_counts_right(out);
    }
    // The second run finds the formats the first added, and adds none.
    const Facts once = annotatetest::run_helper({"styles", path("once.xlsx")});
    const Facts twice = annotatetest::run_helper({"styles", path("out.xlsx")});
    for (const char* list : {"count cellXfs", "count fills", "count numFmts"})
        EXPECT_EQ(twice.count(list) ? twice.at(list) : "", once.count(list) ? once.at(list) : "")
            << list;
}

// A workbook without a styles part gets one, named in the package, with a
// yyyy-mm-dd format of its own.
TEST_F(Workbook, AWorkbookWithoutStylesGetsThem) {
    annotatetest::run_helper({"bare", path("bare.xlsx")});
    const Annotation a = styled(1, {{2, {"现行", "", "", "", "", "2024-05-01", ""}},
                                    {3, {"未知", "", "", "", "", "", ""}}});
    const Result r = annotate_xlsx(read(path("bare.xlsx")), {a}, path("out.xlsx"));
    ASSERT_TRUE(r.ok) << r.message;
    const Facts after = annotatetest::run_helper({"dump", path("out.xlsx")});
    const std::string sheet = to_hex("S");
    EXPECT_EQ(after.at("value " + sheet + "!G2"), "datetime:" + to_hex("2024-05-01 00:00:00"));
    EXPECT_EQ(after.at("format " + sheet + "!G2"), to_hex("yyyy-mm-dd"));
    EXPECT_EQ(after.at("fill " + sheet + "!B2"), "solid:FFC6EFCE");
    EXPECT_EQ(after.count("fill " + sheet + "!B3"), 0u);
    expect_counts_right(path("out.xlsx"));

    // Formats it cannot extend leave the results plain, but written.
    annotatetest::run_helper({"bare", path("nofills.xlsx"), "nofills"});
    const Result plain = annotate_xlsx(read(path("nofills.xlsx")), {a}, path("plain.xlsx"));
    ASSERT_TRUE(plain.ok) << plain.message;
    const Facts written = annotatetest::run_helper({"dump", path("plain.xlsx")});
    EXPECT_EQ(written.at("value " + sheet + "!G2"), "str:" + to_hex("2024-05-01"));
    EXPECT_EQ(written.at("value " + sheet + "!B2"), "str:" + to_hex("现行"));
}

// Each sheet's results on it, in one write: the register and its 说明 sheet.
TEST_F(Workbook, SeveralSheetsAreAnnotatedAtOnce) {
    Annotation first = kResults;
    first.sheet = "外来文件清单";
    const Annotation notes{{"状态"}, {{2, {"现行"}}}, 1, -1, -1, {}, "说明"};
    const Result r = annotate_xlsx(bytes_, {notes, first}, path("out.xlsx"));
    ASSERT_TRUE(r.ok) << r.message;
    const Facts after = annotatetest::run_helper({"dump", path("out.xlsx")});
    EXPECT_EQ(value(after, "F2"), "str:是否现行");
    EXPECT_EQ(value(after, "G3"), "str:GB/T 50001-2017");
    const std::string other = to_hex("说明") + "!";
    EXPECT_EQ(after.at("value " + other + "C1"), "str:" + to_hex("状态"));  // right of A3:B4
    EXPECT_EQ(after.at("value " + other + "C2"), "str:" + to_hex("现行"));
    EXPECT_EQ(after.at("value " + other + "A1"), "str:" + to_hex("每月核对一次"));
}

TEST_F(Workbook, SheetsThatCannotBeAnnotatedAreNamed) {
    Annotation unknown = kResults;
    unknown.sheet = "国家标准";
    Annotation first = kResults;
    first.sheet = "外来文件清单";
    const struct {
        const char* name;
        std::vector<Annotation> sheets;
        std::string error;
    } cases[] = {
        {"unknown",
         {kResults, unknown},
         "没有名为“国家标准”的工作表，工作簿里有：外来文件清单、说明"},
        {"twice", {kResults, first}, "被给了两次结果"},
        {"none", {}, "没有可写结果的工作表"},
    };
    for (const auto& c : cases) {
        const Result r = annotate_xlsx(bytes_, c.sheets, path("out.xlsx"));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.message.find(c.error), std::string::npos) << c.name << ": " << r.message;
        EXPECT_EQ(listing(), std::vector<std::string>{"register.xlsx"}) << c.name;
        const Result checked = check_xlsx(bytes_, c.sheets);
        EXPECT_FALSE(checked.ok) << c.name;
        EXPECT_EQ(checked.message, r.message) << c.name;
    }
}

TEST_F(Workbook, RefusedWorkbooksWriteNothing) {
    annotatetest::run_helper({"bomb", path("register.xlsx"), path("bomb.xlsx")});
    annotatetest::run_helper({"nosheet", path("register.xlsx"), path("nosheet.xlsx")});
    const std::string ole = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(504, '\0');
    const std::string encrypted_name("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    const struct {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"damaged", bytes_.substr(0, bytes_.size() / 2), "损坏"},
        {"password-protected", ole + encrypted_name, "设有密码"},
        {"older .xls", ole + std::string("W\0o\0r\0k\0b\0o\0o\0k\0", 16), ".xls"},
        {"zip bomb", read(path("bomb.xlsx")), "超过 256 MiB"},
        {"no sheet", read(path("nosheet.xlsx")), "没有工作表"},
        {"empty", "", "空"},
    };
    const std::vector<std::string> files = listing();
    for (const auto& c : cases) {
        const Result r = annotate_xlsx(c.bytes, {kResults}, path("out.xlsx"));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.message.find(c.error), std::string::npos) << c.name << ": " << r.message;
        EXPECT_EQ(r.message.find('\n'), std::string::npos) << c.name;
        EXPECT_EQ(listing(), files) << c.name;
    }
}

}  // namespace
}  // namespace annotate
