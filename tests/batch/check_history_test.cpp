// A standard's history: a run's checks folded into one line with the places
// they stood at, runs and different answers kept apart.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/check_history.h"
#include "batch/edition_match.h"
#include "store/store.h"
#include "text/codepage.h"

namespace {

// One kept check: the run it belongs to (0: kept before runs were numbered,
// else the first, second ... run begun), what it heard and where.
struct Kept {
    int run;
    const char* status;
    const char* place;
};

struct HistoryCase {
    const char* name;
    std::vector<Kept> kept;
    // Each line past its time: what was heard, then the places.
    std::vector<std::string> lines;
};

// The part of every expected line after its status word and before any places, so the cases differ
// only in status and places.
const std::string kHeard = "  现行版本 GB/T 50001-2010  来自网站";

// In the first case two runs each check the standard at three places, so one identical line comes
// back per run, with places ordered by their numbers (第2行 before 第10行) and counted. Seven places
// name only the first five and add 等, and a place cited twice counts twice but is named once.
const HistoryCase kCases[] = {
    {"a_register_citing_it_three_times_checked_twice",
     {{1, "现行", "第10行"},
      {1, "现行", "第2行"},
      {1, "现行", "第3行"},
      {2, "现行", "第3行"},
      {2, "现行", "第10行"},
      {2, "现行", "第2行"}},
     {"现行" + kHeard + "  所在位置（3 处）：第2行、第3行、第10行",
      "现行" + kHeard + "  所在位置（3 处）：第2行、第3行、第10行"}},
    {"many_places_name_the_first_few",
     {{1, "现行", "表!B7"},
      {1, "现行", "表!B12"},
      {1, "现行", "表!B3"},
      {1, "现行", "表!B9"},
      {1, "现行", "表!B4"},
      {1, "现行", "表!B30"},
      {1, "现行", "表!B5"}},
     {"现行" + kHeard + "  所在位置（7 处）：表!B3、表!B4、表!B5、表!B7、表!B9 等"}},
    {"one_line_citing_it_twice",
     {{1, "现行", "第4行"}, {1, "现行", "第4行"}},
     {"现行" + kHeard + "  所在位置（2 处）：第4行"}},
    {"a_query_has_no_place", {{1, "现行", ""}}, {"现行" + kHeard}},
    {"rows_without_places_are_counted",
     {{1, "现行", ""}, {1, "现行", ""}, {1, "现行", ""}},
     {"现行" + kHeard + "  所在位置（3 处）"}},
    {"a_run_that_heard_two_answers",
     {{1, "现行", "第1行"}, {1, "未知", "第2行"}, {1, "现行", "第3行"}},
     {"现行" + kHeard + "  所在位置（2 处）：第1行、第3行", "未知" + kHeard + "  所在位置：第2行"}},
    {"checks_kept_before_runs_were_numbered",
     {{0, "现行", ""}, {0, "现行", ""}, {1, "现行", "第1行"}},
     {"现行" + kHeard, "现行" + kHeard, "现行" + kHeard + "  所在位置：第1行"}},
};

class History : public ::testing::TestWithParam<HistoryCase> {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "history_XXXXXX";
        // mkdtemp replaces the trailing XXXXXX in place, which is why the string's writable buffer
        // is passed.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        store::Store::Opened opened = store::Store::open(dir_ + "/answers.sqlite");
        ASSERT_NE(opened.store, nullptr) << opened.message;
        store_ = std::move(opened.store);
    }
    void TearDown() override {
        // The store is dropped before its folder is removed, so the database file is closed first.
        store_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::string dir_;
    std::unique_ptr<store::Store> store_;
};

TEST_P(History, OneLinePerRunAndAnswerWithItsPlaces) {
    const text::Text number = stdcheck::prepare_query("GB/T 50001-2010", false).normalized;
    // Index 0 stays 0 for checks kept before runs were numbered, and run k's id lands at index k.
    std::vector<std::int64_t> runs = {0};
    for (const Kept& k : GetParam().kept) {
        // Runs are begun on first mention and in order, so a first check of run 2 begins runs 1
        // and 2 together.
        while (static_cast<int>(runs.size()) <= k.run)
            runs.push_back(store_->begin_run(1'800'000'000));
        // The status is given in GBK, the form the store keeps.
        store::Check check{number, text::utf8_to_gbk(k.status), "GB/T 50001-2010", 1'800'000'000,
                           runs[static_cast<std::size_t>(k.run)]};
        check.place = text::Utf8Text(k.place);
        ASSERT_TRUE(store_->record_check(check));
    }
    const stdcheck::CheckHistory history =
        stdcheck::check_history(store_.get(), "GB/T 50001-2010", false);
    EXPECT_TRUE(history.found);
    std::vector<std::string> lines;
    // Each line begins with its date and time. Everything up to and including the first double
    // space is cut off, which leaves the status word first.
    for (const std::string& line : history.lines)
        lines.push_back(line.substr(line.find("  ") + 2));  // past the date and time
    EXPECT_EQ(lines, GetParam().lines);
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Checks, History, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
