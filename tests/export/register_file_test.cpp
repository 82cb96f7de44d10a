// The register handed back through its writer: each row's results on its own
// sheet and row, in the columns an earlier write-back left, read by openpyxl.
#include "export/register_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "batch/statuses.h"
#include "tests/support/export_support.h"

namespace {

using exporttest::Shown;

// The workbook helper's facts: "KIND KEY" -> value, texts as hex of UTF-8.
std::map<std::string, std::string> run_helper(const std::vector<std::string>& args) {
    std::vector<std::string> all{STDCHECK_ANNOTATE_PY};
    all.insert(all.end(), args.begin(), args.end());
    const testsupport::Outcome o = testsupport::run_program(exporttest::kPython, all);
    EXPECT_EQ(o.code, 0) << o.err;
    std::map<std::string, std::string> facts;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string kind, key, value;
        in >> kind >> key;
        std::getline(in >> std::ws, value);
        facts[kind + " " + key] = value;
    }
    return facts;
}

std::string hex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

stdcheck::Row row_on(const std::string& status, const std::string& sheet, int sheet_row) {
    Shown shown{};
    shown[stdcheck::kColumnStatus] = status;
    stdcheck::Row row = exporttest::make_row(shown, 200);
    row.details.sheet = text::Utf8Text(sheet);
    row.details.sheet_row = sheet_row;
    row.details.asked_at = 1714521600;  // 2024-05-01, in any zone a day either side
    return row;
}

TEST(RegisterFile, RowsGoToTheirSheetsAndTheColumnsStayOnTheSecondWrite) {
    const exporttest::ScratchDir dir;
    run_helper({"register", dir.file("register.xlsx")});
    stdcheck::RegisterSource source{dir.file("register.xlsx"),
                                    exporttest::read_whole(dir.file("register.xlsx")), 0};
    source.sheets = {{"外来文件清单", 2}, {"说明", 1}};
    const std::vector<stdcheck::Row> rows = {
        row_on("现行", "外来文件清单", 3), row_on("有新标准", "说明", 2),
        row_on("未知", "外来文件清单", 3),  // a second number in the same cell
        row_on("现行", "", 0),              // typed: no row of the register
    };
    ASSERT_EQ(stdcheck::check_register(source), "");
    const stdcheck::RegisterWritten once =
        stdcheck::write_register(source, rows, dir.file("once.xlsx"));
    ASSERT_TRUE(once.ok()) << once.error;

    stdcheck::RegisterSource again = source;
    again.bytes = exporttest::read_whole(dir.file("once.xlsx"));
    const std::vector<stdcheck::Row> next = {row_on("已废止", "说明", 2)};
    const stdcheck::RegisterWritten twice =
        stdcheck::write_register(again, next, dir.file("twice.xlsx"));
    ASSERT_TRUE(twice.ok()) << twice.error;

    const std::string first = hex("外来文件清单") + "!", notes = hex("说明") + "!";
    const std::string status = hex(stdcheck::register_titles().front());
    for (const char* name : {"once.xlsx", "twice.xlsx"}) {
        const auto facts = run_helper({"dump", dir.file(name)});
        const auto at = [&](const std::string& ref) {
            const auto it = facts.find("value " + ref);
            return it == facts.end() ? std::string("<absent>") : it->second;
        };
        EXPECT_EQ(at(first + "F2"), "str:" + status) << name;
        EXPECT_EQ(at(first + "F3"), "str:" + hex("现行；未知")) << name;
        EXPECT_EQ(at(notes + "I2").substr(0, 9), "datetime:") << name;  // 查询日期
        EXPECT_EQ(at(first + "L3").substr(0, 4), "str:") << name;       // two dates in one cell
        EXPECT_EQ(at(notes + "C1"), "str:" + status) << name;
        EXPECT_EQ(at(notes + "J1"), "str:" + hex("较上次变化")) << name;
        EXPECT_EQ(at(notes + "K1"), "<absent>") << name;  // no second set of columns
        EXPECT_EQ(at(notes + "C2"),
                  "str:" + hex(std::string(name) == "once.xlsx" ? "有新标准" : "已废止"))
            << name;
        EXPECT_EQ(facts.count("fill " + notes + "C2"), 1u) << name;
    }
}

// A register whose sheets were not listed is the first sheet alone, titled
// on header_row, whatever sheet names its rows carry.
TEST(RegisterFile, WithoutSheetsTheFirstSheetTakesEveryRow) {
    const exporttest::ScratchDir dir;
    run_helper({"register", dir.file("register.xlsx")});
    const stdcheck::RegisterSource source{dir.file("register.xlsx"),
                                          exporttest::read_whole(dir.file("register.xlsx")), 2};
    const stdcheck::RegisterWritten w =
        stdcheck::write_register(source, {row_on("现行", "外来文件清单", 4)}, dir.file("out.xlsx"));
    ASSERT_TRUE(w.ok()) << w.error;
    const auto facts = run_helper({"dump", dir.file("out.xlsx")});
    EXPECT_EQ(facts.at("value " + hex("外来文件清单") + "!F4"), "str:" + hex("现行"));
}

}  // namespace
