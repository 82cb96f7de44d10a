// Which listed edition is the current one, and what a check says changed:
// a page that marks two editions of one standard 现行 is read by its first,
// in the batch (as the site sent it and as the store keeps it) and in the
// single query; a change of status alone is noted like a new edition.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "batch/change_note.h"
#include "batch/edition_match.h"
#include "batch/query_report.h"
#include "store/clock.h"
#include "store/store.h"
#include "tests/support/handler_fixture.h"

using namespace coretest;

namespace {

// A store of the test's own, in a folder removed afterwards.
class StoredBatch : public HandlerTest {
  protected:
    void SetUp() override {
        HandlerTest::SetUp();
        std::filesystem::create_directories(dir_);
        store_ = store::Store::open(dir_ + "/answers.sqlite").store;
        ASSERT_NE(store_, nullptr);
    }
    void TearDown() override {
        HandlerTest::TearDown();
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    void run_stored_batch(std::chrono::seconds max_age) {
        stdcheck::MemoryEditBox box("2");
        stdcheck::BatchOptions options;
        options.literal = literal_;
        options.store = store_;
        options.max_age = max_age;
        stdcheck::start_batch_check(runtime_, box, list_, options);
        wait_for_tasks();
    }

    const std::string dir_ = ::testing::TempDir() + "current_edition_" + std::to_string(::getpid());
    std::shared_ptr<store::Store> store_;
};

// The site marks both editions current, the later one first.
search_site::SearchSite::Options two_current_rows() {
    search_site::SearchSite::Options options;
    options.fixtures = {{"GBT50001", "GB/T 50001-2017", "房屋建筑制图统一标准", "2017-09-27",
                         "住房和城乡建设部", "现行"},
                        {"GBT50001", "GB/T 50001-2010", "房屋建筑制图统一标准", "2010-08-18",
                         "住房和城乡建设部", "现行"}};
    return options;
}

struct TwoCurrentCase {
    const char* name;
    bool literal;
    bool from_store;  // a second run, that reads the page the first one kept unless literal
    friend void PrintTo(const TwoCurrentCase& c, std::ostream* os) { *os << c.name; }
};

class TwoCurrentRows : public StoredBatch, public ::testing::WithParamInterface<TwoCurrentCase> {
  protected:
    void SetUp() override {
        StoredBatch::SetUp();
        runtime_.site().set_host(two_current_.host());
        literal_ = GetParam().literal;
    }
    search_site::SearchSite two_current_{two_current_rows()};
};

TEST_P(TwoCurrentRows, TheBatchTakesTheFirst) {
    import_bytes("GB/T50001-2010");
    run_stored_batch(std::chrono::hours(1));
    if (GetParam().from_store) {
        two_current_.clear_requests();
        run_stored_batch(std::chrono::hours(1));
        // Taken as written, the site's own texts are read, which a kept page
        // no longer has: the site is asked again.
        EXPECT_EQ(two_current_.requests().empty(), !GetParam().literal);
        EXPECT_EQ(list_->snapshot().at(0).details.from_store, !GetParam().literal);
    }
    EXPECT_EQ(cell(0, stdcheck::kColumnStatus), gbk("有新标准"));
    EXPECT_EQ(cell(0, stdcheck::kColumnLatestNumber), "GB/T 50001-2017");
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoCurrentRows,
                         ::testing::Values(TwoCurrentCase{"recognized", false, false},
                                           TwoCurrentCase{"literal", true, false},
                                           TwoCurrentCase{"recognized_from_store", false, true},
                                           TwoCurrentCase{"literal_from_store", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlerTest, TheSingleQueryTakesTheFirstOfTwoCurrentRows) {
    search_site::SearchSite two_current(two_current_rows());
    runtime_.site().set_host(two_current.host());
    for (const bool literal : {false, true}) {
        SCOPED_TRACE(literal ? "literal" : "recognized");
        stdcheck::MemoryEditBox number(gbk("GB/T50001-2010"));
        stdcheck::MemoryEditBox report("");
        stdcheck::run_single_query(runtime_, number, report, {}, literal);
        const std::string shown = text::gbk_to_utf8(report.text());
        // The batch's word, or the written one when taken as written.
        const std::string status = literal ? "未知" : "有新标准";
        EXPECT_EQ(
            shown.rfind("\r\n标准状态：" + status + "\r\n\r\n最新标准：GB/T 50001-2017\r\n\r\n", 0),
            0u)
            << shown;
    }
}

struct ChangeCase {
    const char* name;
    const char* typed;
    const char* before_status;  // UTF-8; the earlier run's check of the same number
    const char* before_latest;
    const char* note;  // UTF-8, with {} where the earlier check's date goes
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class ChangeNote : public StoredBatch, public ::testing::WithParamInterface<ChangeCase> {};

// The default site lists GB/T 50001-2017 as current.
TEST_P(ChangeNote, NamesANewEditionOrAStatusThatChangedAlone) {
    const ChangeCase& c = GetParam();
    literal_ = false;
    const std::int64_t checked_at = store::unix_now() - 86400;
    const Text normalized = stdcheck::prepare_query(gbk(c.typed), false).normalized;
    ASSERT_TRUE(store_->record_check({normalized, gbk(c.before_status), c.before_latest, checked_at,
                                      store_->begin_run(checked_at)}));
    import_bytes(c.typed);
    run_stored_batch(std::chrono::seconds(0));

    std::string expected = c.note;
    if (const auto at = expected.find("{}"); at != std::string::npos)
        expected.replace(at, 2, store::local_date(checked_at));
    const stdcheck::Row row = list_->snapshot().at(0);
    EXPECT_EQ(text::gbk_to_utf8(row.details.change_note), expected);
    EXPECT_EQ(text::gbk_to_utf8(stdcheck::status_text(row.details.previous_status)),
              c.before_status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeNote,
    ::testing::Values(ChangeCase{"new_edition", "GB/T50001-2010", "现行", "GB/T 50001-2010",
                                 "新版本 GB/T 50001-2017（上次 {} 为现行）"},
                      ChangeCase{"current_to_newer_same_latest", "GB/T50001-2010", "现行",
                                 "GB/T 50001-2017", "状态由现行变为有新标准（上次 {}）"},
                      ChangeCase{"newer_to_current_same_latest", "GB/T50001-2017", "有新标准",
                                 "GB/T 50001-2017", "状态由有新标准变为现行（上次 {}）"},
                      ChangeCase{"nothing_changed", "GB/T50001-2010", "有新标准", "GB/T 50001-2017",
                                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The report of a verdict: the batch's status word, the written lines, and
// after them one line for each of the site's further words.
TEST(VerdictReport, StatusWordThenTheWrittenLinesThenTheNotes) {
    const Text url = "http://std.example/s";
    const auto verdict = [](stdcheck::Status status, const char* latest) {
        stdcheck::RowResult v;
        v.status = status;
        v.latest_number = gbk(latest);
        v.latest_title = gbk("标题");
        v.details.publish_date = "2014-08-27";
        v.details.publisher = gbk("部门");
        return v;
    };
    const std::string differ_tail =
        "\r\n\r\n标准名称：标题\r\n\r\n发布日期：2014-08-27\r\n\r\n发布部门：部门\r\n\r\n"
        "查询结果网页：http://std.example/s\r\n\r\n";
    stdcheck::RowResult current = verdict(stdcheck::Status::kCurrent, "JGJ 130-2011");
    current.details.upcoming_number = gbk("JGJ 130-2026");
    current.details.upcoming_date = "2027-06-01";
    stdcheck::RowResult replaced = verdict(stdcheck::Status::kNewer, "GB 50016-2014");
    replaced.details.revision = gbk("2018年版");
    replaced.details.replaced_by = {gbk("GBJ 16-87"), gbk("GB 50016-2006"), gbk("GB 50016-2014")};
    const struct {
        const char* name;
        stdcheck::RowResult verdict;
        std::string report;
    } cases[] = {
        {"current_with_a_coming_edition", current,
         "标准状态：现行\r\n\r\n标准编号：JGJ 130-2011\r\n\r\n标准名称：标题\r\n\r\n"
         "查询结果网页：http://std.example/s\r\n\r\n"
         "新版本 JGJ 130-2026 将于 2027-06-01 实施\r\n\r\n"},
        {"replaced_under_another_number", replaced,
         "标准状态：有新标准\r\n\r\n最新标准：GB 50016-2014" + differ_tail +
             "现行版本为 2018年版\r\n\r\n替代：GBJ 16-87 → GB 50016-2006 → GB 50016-2014\r\n\r\n"},
        {"coming", verdict(stdcheck::Status::kUpcoming, "JGJ 130-2011"),
         "标准状态：即将实施\r\n\r\n最新标准：JGJ 130-2011" + differ_tail},
        {"abolished_with_nothing_in_force", verdict(stdcheck::Status::kAbolished, ""),
         "标准状态：已废止\r\n\r\n查询结果网页：http://std.example/s\r\n\r\n"},
        {"unknown", verdict(stdcheck::Status::kUnknown, ""),
         "状态未知\r\n\r\n请查看查询结果网页：http://std.example/s\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::gbk_to_utf8(stdcheck::verdict_report(c.verdict, url)), c.report) << c.name;
}

// The edition coming and the 年版 are news too, each in its own words, beside
// a change of the edition in force: newly listed, re-dated, no longer listed
// (but not when it came into force), a new 年版 of the same edition. A check
// kept before the store kept the edition coming tells nothing of it.
TEST(ChangeNoteWords, TheEditionComingAndTheRevision) {
    const std::int64_t checked_at = 1788264000;  // 2026-09-01, noon UTC
    const std::string when = text::gbk_to_utf8(store::local_date(checked_at));
    struct Case {
        const char* name;
        const char* before_latest;
        const char* before_upcoming;  // with its date "2027-09-01" when listed
        bool known;
        const char* latest;
        const char* upcoming;
        const char* upcoming_date;
        std::string note;
    };
    const Case cases[] = {
        {"newly_listed", "GB 50300-2013", "", true, "GB 50300-2013", "GB 50300-2026", "2027-09-01",
         "新版本 GB 50300-2026 将于 2027-09-01 实施（上次 " + when + " 未列出）"},
        {"listed_before_too", "GB 50300-2013", "GB 50300-2026", true, "GB 50300-2013",
         "GB 50300-2026", "2027-09-01", ""},
        {"re_dated", "GB 50300-2013", "GB 50300-2026", true, "GB 50300-2013", "GB 50300-2026",
         "2028-01-01", "GB 50300-2026 的实施日期由 2027-09-01 改为 2028-01-01"},
        {"no_longer_listed", "GB 50300-2013", "GB 50300-2026", true, "GB 50300-2013", "", "",
         "即将实施的 GB 50300-2026 已不再列出（上次 " + when + " 列出）"},
        {"came_into_force", "GB 50300-2013", "GB 50300-2026", true, "GB 50300-2026", "", "",
         "新版本 GB 50300-2026（上次 " + when + " 为现行）"},
        {"kept_before_the_store_knew", "GB 50300-2013", "", false, "GB 50300-2013", "GB 50300-2026",
         "2027-09-01", ""},
        {"new_revision", "GB 50016-2014", "", true, "GB 50016-2014(2018年版)", "", "",
         "现行版本改为 2018年版（上次 " + when + " 为 GB 50016-2014）"},
        {"same_revision", "GB 50016-2014(2018年版)", "", true, "GB 50016-2014(2018年版)", "", "",
         ""},
        {"new_edition_and_one_coming", "GB 50300-2001", "", true, "GB 50300-2013", "GB 50300-2026",
         "2027-09-01",
         "新版本 GB 50300-2013（上次 " + when +
             " 为现行）；新版本 GB 50300-2026 将于 2027-09-01 "
             "实施（上次 " +
             when + " 未列出）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stdcheck::PreviousCheck before;
        before.status = stdcheck::Status::kCurrent;
        before.latest_number = gbk(c.before_latest);
        before.checked_at = checked_at;
        before.upcoming_number = gbk(c.before_upcoming);
        before.upcoming_date = *c.before_upcoming != '\0' ? "2027-09-01" : "";
        before.upcoming_known = c.known;
        stdcheck::RowResult now;
        now.status = stdcheck::Status::kCurrent;
        now.latest_number = gbk(c.latest);
        now.details.upcoming_number = gbk(c.upcoming);
        now.details.upcoming_date = c.upcoming_date;
        EXPECT_EQ(text::gbk_to_utf8(stdcheck::change_note(before, now)), c.note);
    }
}

// A replacement and an abolition are changes told in their own words; a
// status that changed alone (an edition now listed as coming) keeps the plain
// note. Compared with what the store kept of the earlier check.
TEST(ChangeNoteWords, ReplacementAbolitionAndComingEdition) {
    const std::int64_t checked_at = 1788264000;  // 2026-09-01, noon UTC
    const std::string when = text::gbk_to_utf8(store::local_date(checked_at));
    struct Case {
        const char* name;
        const char* before_status;
        const char* before_latest;
        stdcheck::Status status;
        const char* latest;
        std::vector<const char*> chain;
        std::string note;
    };
    const Case cases[] = {
        {"replaced",
         "未知",
         "",
         stdcheck::Status::kNewer,
         "GB 50016-2014",
         {"GBJ 16-87", "GB 50016-2006", "GB 50016-2014"},
         "替代：GBJ 16-87 → GB 50016-2006 → GB 50016-2014（上次 " + when + " 为未知）"},
        {"replacement_already_known",
         "有新标准",
         "GB 50016-2014",
         stdcheck::Status::kNewer,
         "GB 50016-2014",
         {"GBJ 16-87", "GB 50016-2006", "GB 50016-2014"},
         ""},
        {"abolished",
         "现行",
         "JGJ 117-98",
         stdcheck::Status::kAbolished,
         "",
         {},
         "已废止（上次 " + when + " 为现行）"},
        {"abolished_already", "已废止", "", stdcheck::Status::kAbolished, "", {}, ""},
        {"current_to_unknown",
         "现行",
         "GB 50016-2014",
         stdcheck::Status::kUnknown,
         "",
         {},
         "状态由现行变为未知（上次 " + when + "）"},
        {"unknown_to_current",
         "未知",
         "",
         stdcheck::Status::kCurrent,
         "GB 50016-2014",
         {},
         "新版本 GB 50016-2014（上次 " + when + " 为未知）"},
        {"now_coming",
         "未知",
         "JGJ 130-2011",
         stdcheck::Status::kUpcoming,
         "JGJ 130-2011",
         {},
         "状态由未知变为即将实施（上次 " + when + "）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stdcheck::RowResult now;
        now.status = c.status;
        now.latest_number = gbk(c.latest);
        for (const char* n : c.chain)
            now.details.replaced_by.push_back(gbk(n));
        const store::Check before{gbk("X"), gbk(c.before_status), gbk(c.before_latest), checked_at,
                                  1};
        EXPECT_EQ(
            text::gbk_to_utf8(stdcheck::change_note(stdcheck::previous_check_of(before), now)),
            c.note);
    }
}

}  // namespace
