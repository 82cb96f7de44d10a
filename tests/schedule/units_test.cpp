// The units a schedule writes: the words systemd reads, the calendar --every
// gives, and reading the schedules back.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "schedule/schedule.h"

namespace {

using namespace stdcheck::schedule;

TEST(ExecQuote, EachArgumentIsOneWordSystemdReadsAsWritten) {
    const struct {
        const char* given;
        const char* quoted;
    } cases[] = {
        {"/usr/bin/stdcheck", "\"/usr/bin/stdcheck\""},
        {"/home/u/我的 清单/外来文件清单.xlsx", "\"/home/u/我的 清单/外来文件清单.xlsx\""},
        // A specifier and a variable would be expanded; a backslash and a
        // quote would end or escape the word.
        {"/d/100%.csv", "\"/d/100%%.csv\""},
        {"/d/$HOME.csv", "\"/d/$$HOME.csv\""},
        {"/d/a\\b\"c.csv", "\"/d/a\\\\b\\\"c.csv\""},
        {"/d/x;y.csv", "\"/d/x;y.csv\""},
        // systemd takes only UTF-8, and turns a C escape back into its byte.
        {"/d/\xB1\xED\xB8\xF1.csv", "\"/d/\\xb1\\xed\\xb8\\xf1.csv\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exec_quote(c.given), c.quoted) << c.given;
}

TEST(CalendarOf, EveryOfferedValueHasACalendarAndNoOtherDoes) {
    const struct {
        const char* every;
        const char* calendar;  // nullptr: refused
    } cases[] = {
        {"12h", "*-*-* 00/12:00:00"},
        {"1h", "*-*-* 00/1:00:00"},
        {"1d", "*-*-* 03:00:00"},
        // A week from the 1st would leave two or three days' gap at a month's end.
        {"7d", "Mon *-*-* 03:00:00"},
        {"14d", "*-*-01/14 03:00:00"},
        {"30d", "*-*-01 03:00:00"},
        {"90d", "*-01,04,07,10-01 03:00:00"},
        {"365d", "*-01-01 03:00:00"},
        {"5h", nullptr},
        {"24h", nullptr},
        {"0d", nullptr},
        {"29d", nullptr},
        {"30", nullptr},
        {"d", nullptr},
        {"-1d", nullptr},
        {"1w", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto calendar = calendar_of(c.every);
        if (c.calendar == nullptr) {
            EXPECT_FALSE(calendar.has_value()) << c.every;
        } else {
            EXPECT_EQ(calendar.value_or("(none)"), c.calendar) << c.every;
        }
    }
}

class Units : public ::testing::Test {
  protected:
    Units() {
        std::string pattern = ::testing::TempDir() + "units_XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    }
    ~Units() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

// One name per file however the path is spelled, and names systemd takes.
TEST_F(Units, TheNameComesFromTheAbsolutePath) {
    const std::string file = dir_ + "/清单 1.xlsx";
    const std::string spelled = dir_ + "/./sub/../清单 1.xlsx";
    EXPECT_EQ(absolute_file(spelled), file);
    EXPECT_EQ(unit_name(absolute_file(spelled)), unit_name(file));
    EXPECT_NE(unit_name(file), unit_name(dir_ + "/清单 2.xlsx"));
    EXPECT_EQ(unit_name(file).find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"),
              std::string::npos);
    EXPECT_EQ(report_path(file), dir_ + "/清单 1（查新报告）.html");
}

TEST_F(Units, WrittenSchedulesReadBackAndGo) {
    Schedule a{dir_ + "/a 100%.xlsx", "30d", true, unit_name(dir_ + "/a 100%.xlsx"), ""};
    a.host = "127.0.0.1:8080";
    a.store = dir_ + "/共享 100%/answers.sqlite";
    a.sheets = {"行业标准", "国家 标准"};
    a.max_age = "12h";
    const Schedule b{dir_ + "/b.txt", "12h", false, unit_name(dir_ + "/b.txt"), ""};
    const std::string folder = dir_ + "/config/systemd/user";
    ASSERT_EQ(write_units(folder, b, "/usr/bin/stdcheck"), "");
    ASSERT_EQ(write_units(folder, a, "/usr/bin/stdcheck"), "");
    const std::vector<Schedule> read = read_schedules(folder);
    ASSERT_EQ(read.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Schedule& want = i == 0 ? a : b;
        EXPECT_EQ(read[i].file, want.file);
        EXPECT_EQ(read[i].every, want.every);
        EXPECT_EQ(read[i].annotate, want.annotate);
        EXPECT_EQ(read[i].name, want.name);
        EXPECT_EQ(read[i].host, want.host);
        EXPECT_EQ(read[i].store, want.store);
        EXPECT_EQ(read[i].sheets, want.sheets);
        EXPECT_EQ(read[i].max_age, want.max_age);
    }
    EXPECT_TRUE(remove_units(folder, a.name));
    EXPECT_FALSE(remove_units(folder, a.name));
    ASSERT_EQ(read_schedules(folder).size(), 1u);
    EXPECT_EQ(read_schedules(folder)[0].file, b.file);
}

// A line break would end the unit's line: a path or a sheet's name holding
// one is refused, nothing written.
TEST_F(Units, WhatALineCannotHoldIsRefused) {
    const std::string line_break = "a\nExecStartPre=/bin/rm";
    const struct {
        const char* name;
        std::string file, store, sheet;
    } cases[] = {
        {"file", dir_ + "/" + line_break + ".xlsx", "", ""},
        {"store", dir_ + "/a.xlsx", dir_ + "/" + line_break + ".sqlite", ""},
        {"sheet", dir_ + "/a.xlsx", "", line_break},
    };
    for (const auto& c : cases) {
        Schedule s{c.file, "30d", false, unit_name(c.file), ""};
        s.store = c.store;
        if (!c.sheet.empty()) s.sheets = {c.sheet};
        EXPECT_NE(write_units(dir_ + "/units", s, "/usr/bin/stdcheck"), "") << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir_ + "/units/" + s.name + ".service")) << c.name;
    }
}

}  // namespace
