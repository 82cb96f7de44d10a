// Reusing answers while fresh, and reading the check before this run's.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "store_fixture.h"

namespace {

using storetest::RawConnection;
using storetest::sample_answer;
using storetest::StoreTest;

constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kDay = 24 * 3600;

struct FreshCase {
    const char* name;
    std::int64_t asked_ago;  // seconds before now; negative is after now
    std::int64_t max_age;
    bool reused;
    friend void PrintTo(const FreshCase& c, std::ostream* out) { *out << c.name; }
};

const FreshCase kFreshCases[] = {
    {"just_asked", 0, kDay, true},
    {"within_the_age", 3600, kDay, true},
    {"exactly_at_the_age", kDay, kDay, true},
    {"a_second_past_the_age", kDay + 1, kDay, false},
    {"age_zero_never_reuses", 0, 0, false},
    {"negative_age_never_reuses", 0, -5, false},
    // A clock set back must not make an answer look younger than it is.
    {"asked_after_now", -60, kDay, false},
    {"widest_age", 50 * 365 * kDay, std::numeric_limits<std::int64_t>::max(), true},
};

class FreshAnswer : public StoreTest, public ::testing::WithParamInterface<FreshCase> {};

TEST_P(FreshAnswer, ReusedOnlyWithinTheAge) {
    auto s = open_ok(path());
    ASSERT_TRUE(s->put_answer(sample_answer("GB/T 50001", kNow - GetParam().asked_ago)));
    EXPECT_EQ(s->fresh_answer("GB/T 50001", kNow, GetParam().max_age).has_value(),
              GetParam().reused);
}

INSTANTIATE_TEST_SUITE_P(Ages, FreshAnswer, ::testing::ValuesIn(kFreshCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, AnswerReadsBackByteForByte) {
    auto s = open_ok(path());
    const store::Answer given = sample_answer(GBK("建筑制图"), kNow - 10);
    ASSERT_TRUE(s->put_answer(given));
    EXPECT_EQ(s->fresh_answer(GBK("建筑制图"), kNow, kDay), given);
}

TEST_F(StoreTest, AnswerWithNoRowsIsStillAnAnswer) {
    auto s = open_ok(path());
    store::Answer nothing_found = sample_answer("GB 99999", kNow);
    nothing_found.rows.clear();
    ASSERT_TRUE(s->put_answer(nothing_found));
    EXPECT_EQ(s->fresh_answer("GB 99999", kNow, kDay), nothing_found);
}

TEST_F(StoreTest, LatestOfSeveralAnswersWins) {
    auto s = open_ok(path());
    store::Answer older = sample_answer("GB 1", kNow - 100);
    store::Answer newer = sample_answer("GB 1", kNow - 50);
    newer.rows.pop_back();
    store::Answer same_second = newer;
    same_second.http_status = 203;
    ASSERT_TRUE(s->put_answer(newer));
    ASSERT_TRUE(s->put_answer(older));
    ASSERT_TRUE(s->put_answer(same_second));
    EXPECT_EQ(s->fresh_answer("GB 1", kNow, kDay), same_second);
    // What the site said last, whatever its age: the newest too, never the first kept.
    EXPECT_EQ(s->latest_answer("GB 1"), same_second);
}

TEST_F(StoreTest, KeywordsMatchExactly) {
    auto s = open_ok(path());
    ASSERT_TRUE(s->put_answer(sample_answer("GB 10", kNow)));
    ASSERT_TRUE(s->put_answer(sample_answer("GB 1", kNow - 2 * kDay)));
    EXPECT_FALSE(s->fresh_answer("GB 1", kNow, kDay).has_value());
    EXPECT_FALSE(s->fresh_answer("GB", kNow, kDay).has_value());
    EXPECT_FALSE(s->fresh_answer("GB 100", kNow, kDay).has_value());
    EXPECT_EQ(s->fresh_answer("GB 10", kNow, kDay)->keyword, "GB 10");
}

// A run stopped midway resumes from what it had written.
TEST_F(StoreTest, AnswersOutliveTheStore) {
    const store::Answer given = sample_answer("GB 2", kNow);
    ASSERT_TRUE(open_ok(path())->put_answer(given));
    EXPECT_EQ(open_ok(path())->fresh_answer("GB 2", kNow + 60, kDay), given);
}

// The previous check is the latest of an earlier run, whatever the clock
// says: runs in one second, or a clock set back between runs.
TEST_F(StoreTest, PreviousCheckIsTheLatestOfAnEarlierRun) {
    auto s = open_ok(path());
    const std::int64_t first_run = s->begin_run(kNow);
    const std::int64_t second_run = s->begin_run(kNow);        // the same second
    const std::int64_t third_run = s->begin_run(kNow - kDay);  // the clock set back
    ASSERT_GT(first_run, 0);
    ASSERT_GT(second_run, first_run);
    ASSERT_GT(third_run, second_run);
    const store::Check first{"GB/T50001-2010", GBK("现行"), "GB/T50001-2010", kNow, first_run};
    const store::Check second{"GB/T50001-2010", GBK("有新标准"), "GB/T50001-2017", kNow,
                              second_run};
    const store::Check third{"GB/T50001-2010", GBK("未知"), "", kNow - kDay, third_run};
    const store::Check other{"GB/T50002-2010", GBK("未知"), "", kNow, first_run};
    for (const auto& c : {first, other, second, third})
        ASSERT_TRUE(s->record_check(c));

    EXPECT_EQ(s->previous_check("GB/T50001-2010", third_run), second);
    EXPECT_EQ(s->previous_check("GB/T50001-2010", second_run), first);
    EXPECT_FALSE(s->previous_check("GB/T50001-2010", first_run).has_value());
    EXPECT_FALSE(s->previous_check("GB/T50003-2010", third_run).has_value());
    // A run the store could not number sees every kept check as earlier.
    EXPECT_EQ(s->previous_check("GB/T50001-2010", 0), third);
}

// A standard's history: every check of that number, oldest run first
// whatever the clock said, with what each heard, and no other number's.
TEST_F(StoreTest, ChecksOfANumberAreEveryCheckOldestRunFirst) {
    auto s = open_ok(path());
    const std::int64_t first_run = s->begin_run(kNow);
    const std::int64_t second_run = s->begin_run(kNow - kDay);  // the clock set back
    store::Check first{"GB/T50001-2010", GBK("现行"), "GB/T 50001-2010", kNow, first_run};
    first.site_status = GBK("现行（部分）");
    first.asked_at = kNow - 5;
    first.place = text::Utf8Text("国家标准!B7");
    store::Check second{"GB/T50001-2010", GBK("未知"), "", kNow - kDay, second_run};
    second.note = GBK("查询失败：HTTP 500");
    second.from_store = true;
    second.asked_at = kNow - 2 * kDay;
    const store::Check other{"GB/T50002-2010", GBK("现行"), "GB/T 50002-2010", kNow, first_run};
    for (const auto& c : {second, other, first})
        ASSERT_TRUE(s->record_check(c));
    EXPECT_EQ(s->checks_of("GB/T50001-2010"), (std::vector<store::Check>{first, second}));
    EXPECT_TRUE(s->checks_of("GB/T50003-2010").empty());
}

// A store of the layout before checks kept the site's words: its checks are
// read with those empty, and new checks keep them.
TEST_F(StoreTest, AStoreOfTheLayoutBeforeCheckWordsKeepsItsChecks) {
    {
        RawConnection raw(path());
        raw.exec(
            "CREATE TABLE lookups (id INTEGER PRIMARY KEY, keyword BLOB NOT NULL,"
            " asked_at INTEGER NOT NULL, http_status INTEGER NOT NULL, url BLOB NOT NULL);"
            "CREATE TABLE page_rows (lookup_id INTEGER NOT NULL, position INTEGER NOT NULL,"
            " number BLOB NOT NULL, title BLOB NOT NULL, publish_date BLOB NOT NULL,"
            " publisher BLOB NOT NULL, status BLOB NOT NULL,"
            " implement_date BLOB NOT NULL DEFAULT X'', detail_link BLOB NOT NULL DEFAULT X'',"
            " site_status BLOB NOT NULL DEFAULT X'', PRIMARY KEY (lookup_id, position))"
            " WITHOUT ROWID;"
            "CREATE TABLE checks (id INTEGER PRIMARY KEY, number BLOB NOT NULL,"
            " status BLOB NOT NULL, latest_number BLOB NOT NULL, checked_at INTEGER NOT NULL,"
            " run INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, started_at INTEGER NOT NULL);"
            "CREATE TABLE details (id INTEGER PRIMARY KEY, url BLOB NOT NULL,"
            " asked_at INTEGER NOT NULL, http_status INTEGER NOT NULL, number BLOB NOT NULL,"
            " implement_date BLOB NOT NULL, status BLOB NOT NULL, replacement_text BLOB NOT NULL);"
            "INSERT INTO checks (number, status, latest_number, checked_at, run)"
            " VALUES (CAST('GB 1' AS BLOB), CAST('old' AS BLOB), CAST('GB 1-2020' AS BLOB), 5, 0);"
            "PRAGMA application_id = 1398031427; PRAGMA user_version = 3;");
    }
    auto s = open_ok(path());
    const std::int64_t run = s->begin_run(kNow);
    store::Check now{"GB 1", "new", "GB 1-2020", kNow, run};
    now.site_status = "s";
    ASSERT_TRUE(s->record_check(now));
    EXPECT_EQ(s->checks_of("GB 1"),
              (std::vector<store::Check>{{"GB 1", "old", "GB 1-2020", 5, 0}, now}));
}

// The layout before checks kept their places, as this build's store less
// that column.
void make_layout_before_places(const std::string& path, const store::Check& kept) {
    {
        store::Store::Opened opened = store::Store::open(path);
        ASSERT_NE(opened.store, nullptr) << opened.message;
        ASSERT_TRUE(opened.store->record_check(kept));
    }
    RawConnection(path).exec("ALTER TABLE checks DROP COLUMN place; PRAGMA user_version = 5;");
}

// A store of the layout before checks kept their places: its checks are read
// with none, and new checks keep theirs.
TEST_F(StoreTest, AStoreOfTheLayoutBeforePlacesKeepsItsChecks) {
    const store::Check old{"GB 1", "old", "GB 1-2020", 5, 0};
    make_layout_before_places(path(), old);
    auto s = open_ok(path());
    store::Check now{"GB 1", "new", "GB 1-2020", kNow, s->begin_run(kNow)};
    now.place = text::Utf8Text("第3行");
    ASSERT_TRUE(s->record_check(now));
    EXPECT_EQ(s->checks_of("GB 1"), (std::vector<store::Check>{old, now}));
}

// Such a store that cannot be written, so not brought up to date, is still
// read: its checks make a standard's history as before.
TEST_F(StoreTest, AReadOnlyStoreOfAnEarlierLayoutIsStillRead) {
    const store::Check old{"GB 1", "old", "GB 1-2020", 5, 0};
    make_layout_before_places(path(), old);
    ::chmod(path().c_str(), 0444);
    if (::access(path().c_str(), W_OK) == 0 && !storetest::set_immutable(path(), true))
        GTEST_SKIP() << "no way to make a file read-only for this user on this file system";
    const store::Store::Opened opened = store::Store::open(path());
    ASSERT_NE(opened.store, nullptr) << opened.message;
    EXPECT_NE(opened.message.find("新的查询结果不再保存"), std::string::npos) << opened.message;
    EXPECT_EQ(opened.store->checks_of("GB 1"), std::vector<store::Check>{old});
    storetest::set_immutable(path(), false);
}

// A store kept by the layout before runs were numbered: its checks come
// before every numbered run's, and its answers are read as they were.
TEST_F(StoreTest, AStoreOfTheEarlierLayoutIsBroughtUpToDate) {
    {
        RawConnection raw(path());
        raw.exec(
            "CREATE TABLE lookups (id INTEGER PRIMARY KEY, keyword BLOB NOT NULL,"
            " asked_at INTEGER NOT NULL, http_status INTEGER NOT NULL, url BLOB NOT NULL);"
            "CREATE INDEX lookups_by_keyword ON lookups (keyword, asked_at);"
            "CREATE TABLE page_rows (lookup_id INTEGER NOT NULL REFERENCES lookups (id),"
            " position INTEGER NOT NULL, number BLOB NOT NULL, title BLOB NOT NULL,"
            " publish_date BLOB NOT NULL, publisher BLOB NOT NULL, status BLOB NOT NULL,"
            " PRIMARY KEY (lookup_id, position)) WITHOUT ROWID;"
            "CREATE TABLE checks (id INTEGER PRIMARY KEY, number BLOB NOT NULL,"
            " status BLOB NOT NULL, latest_number BLOB NOT NULL, checked_at INTEGER NOT NULL);"
            "CREATE INDEX checks_by_number ON checks (number, checked_at);"
            "INSERT INTO checks (number, status, latest_number, checked_at)"
            " VALUES (CAST('GB 1' AS BLOB), CAST('old' AS BLOB), X'', 5);"
            "PRAGMA application_id = 1398031427; PRAGMA user_version = 1;");
    }
    auto s = open_ok(path());
    const std::int64_t run = s->begin_run(kNow);
    ASSERT_GT(run, 0);
    const auto previous = s->previous_check("GB 1", run);
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(previous->status, "old");
    EXPECT_EQ(previous->run, 0);
}

// A store kept before whole rows were: its answers are read with the new
// fields empty, and new answers keep them.
TEST_F(StoreTest, AStoreOfTheLayoutBeforeWholeRowsKeepsItsAnswers) {
    {
        RawConnection raw(path());
        raw.exec(
            "CREATE TABLE lookups (id INTEGER PRIMARY KEY, keyword BLOB NOT NULL,"
            " asked_at INTEGER NOT NULL, http_status INTEGER NOT NULL, url BLOB NOT NULL);"
            "CREATE INDEX lookups_by_keyword ON lookups (keyword, asked_at);"
            "CREATE TABLE page_rows (lookup_id INTEGER NOT NULL REFERENCES lookups (id),"
            " position INTEGER NOT NULL, number BLOB NOT NULL, title BLOB NOT NULL,"
            " publish_date BLOB NOT NULL, publisher BLOB NOT NULL, status BLOB NOT NULL,"
            " PRIMARY KEY (lookup_id, position)) WITHOUT ROWID;"
            "CREATE TABLE checks (id INTEGER PRIMARY KEY, number BLOB NOT NULL,"
            " status BLOB NOT NULL, latest_number BLOB NOT NULL, checked_at INTEGER NOT NULL);"
            "CREATE INDEX checks_by_number ON checks (number, checked_at);"
            "CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, started_at INTEGER NOT NULL);"
            "ALTER TABLE checks ADD COLUMN run INTEGER NOT NULL DEFAULT 0;"
            "CREATE INDEX checks_by_number_and_run ON checks (number, run);"
            "INSERT INTO lookups VALUES (7, CAST('GB1' AS BLOB), 100, 200, CAST('u' AS BLOB));"
            "INSERT INTO page_rows VALUES (7, 1, CAST('GB 1-2020' AS BLOB), CAST('t' AS BLOB),"
            " CAST('d' AS BLOB), CAST('p' AS BLOB), CAST('s' AS BLOB));"
            "PRAGMA application_id = 1398031427; PRAGMA user_version = 2;");
    }
    auto s = open_ok(path());
    const auto kept = s->latest_answer("GB1");
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->rows.size(), 1u);
    EXPECT_EQ(kept->rows[0], (store::PageRow{"GB 1-2020", "t", "d", "p", "s"}));
    const store::Answer given = sample_answer("GB2", kNow);
    ASSERT_TRUE(s->put_answer(given));
    EXPECT_EQ(s->latest_answer("GB2"), given);
}

store::Detail sample_detail(const text::Text& url, std::int64_t asked_at) {
    return {url,
            asked_at,
            200,
            "GB 50016-2006",
            "2006-12-01",
            GBK("作废"),
            GBK("被GB 50016-2014代替;代替GBJ 16-87")};
}

TEST_F(StoreTest, DetailPagesAreKeptByUrlAsAnswersAre) {
    auto s = open_ok(path());
    const store::Detail older = sample_detail("http://h/detail/5.html", kNow - 2 * kDay);
    store::Detail dead = sample_detail("http://h/detail/5.html", kNow - 60);
    dead.http_status = 404;
    dead.number = dead.implement_date = dead.status = dead.replacement_text = "";
    ASSERT_TRUE(s->put_detail(older));
    EXPECT_FALSE(s->fresh_detail("http://h/detail/5.html", kNow, kDay).has_value());
    EXPECT_EQ(s->latest_detail("http://h/detail/5.html"), older);
    ASSERT_TRUE(s->put_detail(dead));
    EXPECT_EQ(s->fresh_detail("http://h/detail/5.html", kNow, kDay), dead);
    EXPECT_EQ(s->latest_detail("http://h/detail/5.html"), dead);
    EXPECT_FALSE(s->fresh_detail("http://h/detail/5.html", kNow, 0).has_value());
    EXPECT_FALSE(s->latest_detail("http://h/detail/5.htm").has_value());
    // Kept past the store's life, as answers are.
    s.reset();
    EXPECT_EQ(open_ok(path())->latest_detail("http://h/detail/5.html"), dead);
}

}  // namespace

namespace {

// Checks are written many to a transaction. A read always sees what was
// kept before it; a run killed before the next write loses only what waited,
// and the file stays whole.
TEST_F(StoreTest, WritesGoTogetherAndAKilledRunLosesOnlyWhatWaited) {
    {
        auto s = open_ok(path());
        store::Check check{"GB50016-2014", "现行", "GB 50016-2014", kNow, s->begin_run(kNow)};
        ASSERT_TRUE(s->record_check(check));
        EXPECT_EQ(s->checks_of("GB50016-2014").size(), 1u) << "a read sees what waits";
        EXPECT_TRUE(s->previous_check("GB50016-2014", check.run + 1).has_value());
    }
    const std::size_t kept = store::kWritesPerCommit + 10;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto s = store::Store::open(path()).store;
        if (!s) ::_exit(1);
        const std::int64_t run = s->begin_run(kNow);
        for (std::size_t i = 0; i < kept; ++i)
            s->record_check({"GB50300-2013", "现行", "GB 50300-2013", kNow, run});
        ::_exit(0);  // killed: nothing flushed, no destructor run
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto s = open_ok(path());
    EXPECT_EQ(s->checks_of("GB50300-2013").size(), store::kWritesPerCommit);
    EXPECT_EQ(s->checks_of("GB50016-2014").size(), 1u);
    EXPECT_TRUE(s->message().empty()) << s->message();
}

}  // namespace
