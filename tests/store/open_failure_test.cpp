// Every way a store file can be unusable: the run goes on without it, with
// one line saying what and where; a damaged file is kept and replaced.
#include <sys/stat.h>

#include <chrono>
#include <regex>

#include <gtest/gtest.h>

#include "store/damaged_file.h"
#include "store_fixture.h"

namespace {

using storetest::RawConnection;
using storetest::read_file;
using storetest::sample_answer;
using storetest::StoreTest;
using storetest::write_file;

constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kDay = 24 * 3600;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The store is refused: no store, and one line naming the path and the reason.
void expect_refused(const store::Store::Opened& opened, const std::string& path,
                    const std::string& reason) {
    EXPECT_EQ(opened.store, nullptr);
    EXPECT_TRUE(contains(opened.message, path)) << opened.message;
    EXPECT_TRUE(contains(opened.message, reason)) << opened.message;
    EXPECT_TRUE(contains(opened.message, "本次不使用本地记录")) << opened.message;
    EXPECT_FALSE(contains(opened.message, "\n")) << opened.message;
}

TEST_F(StoreTest, MakesMissingFolders) {
    const std::string deep = path("a/b/answers.sqlite");
    auto s = open_ok(deep);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->put_answer(sample_answer("GB 1", kNow)));
}

TEST_F(StoreTest, FolderThatCannotBeMade) {
    write_file(path("plain"), "a file where a folder should be");
    const std::string under_file = path("plain/stdcheck/answers.sqlite");
    expect_refused(store::Store::open(under_file), under_file, "无法建立文件夹");
}

TEST_F(StoreTest, FolderInTheStoresPlace) {
    std::filesystem::create_directory(path());
    expect_refused(store::Store::open(path()), path(), "文件夹");
}

TEST_F(StoreTest, LineBreakInThePathStaysOnOneLine) {
    const std::string odd = path("two\nlines");
    std::filesystem::create_directory(odd);
    const store::Store::Opened opened = store::Store::open(odd);
    EXPECT_EQ(opened.store, nullptr);
    EXPECT_FALSE(contains(opened.message, "\n")) << opened.message;
    EXPECT_TRUE(contains(opened.message, "two\\x0Alines")) << opened.message;
}

TEST_F(StoreTest, PipeInTheStoresPlace) {
    ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
    expect_refused(store::Store::open(path()), path(), "它不是普通文件");
}

TEST_F(StoreTest, NoPath) {
    expect_refused(store::Store::open(""), "本地记录", "没有给出文件名");
}

// A store that cannot be written is still read: its answers are reused, and
// the line says that new ones are not kept. Root writes past file modes, so
// the file or folder is also made immutable where it can be.
void expect_read_only(const store::Store::Opened& opened, const std::string& path) {
    ASSERT_NE(opened.store, nullptr) << opened.message;
    EXPECT_TRUE(contains(opened.message, path)) << opened.message;
    EXPECT_TRUE(contains(opened.message, "新的查询结果不再保存")) << opened.message;
    EXPECT_EQ(opened.message.find('\n'), std::string::npos) << opened.message;
    EXPECT_TRUE(opened.store->fresh_answer("GB 1", kNow, kDay).has_value());
    EXPECT_FALSE(opened.store->writable());
    EXPECT_FALSE(opened.store->put_answer(sample_answer("GB 2", kNow)));
    EXPECT_EQ(opened.store->begin_run(kNow), 0);
}

TEST_F(StoreTest, ReadOnlyFileIsStillRead) {
    ASSERT_TRUE(open_ok(path())->put_answer(sample_answer("GB 1", kNow)));
    const std::string before = read_file(path());
    ::chmod(path().c_str(), 0444);
    if (::access(path().c_str(), W_OK) == 0 && !storetest::set_immutable(path(), true))
        GTEST_SKIP() << "no way to make a file read-only for this user on this file system";
    expect_read_only(store::Store::open(path()), path());
    storetest::set_immutable(path(), false);
    // Compared as a whole: a store file is no text to print.
    EXPECT_TRUE(read_file(path()) == before);
}

TEST_F(StoreTest, FolderNotWritableIsStillRead) {
    ASSERT_TRUE(open_ok(path())->put_answer(sample_answer("GB 1", kNow)));
    ::chmod(folder_.c_str(), 0555);
    if (::access(folder_.c_str(), W_OK) == 0 && !storetest::set_immutable(folder_, true))
        GTEST_SKIP() << "no way to make a folder read-only for this user on this file system";
    expect_read_only(store::Store::open(path()), path());
    storetest::set_immutable(folder_, false);
    ::chmod(folder_.c_str(), 0755);
}

// Nothing kept to read: a folder that takes no new file gives no store.
TEST_F(StoreTest, FolderNotWritableWithoutAStore) {
    ::chmod(folder_.c_str(), 0555);
    if (::access(folder_.c_str(), W_OK) == 0 && !storetest::set_immutable(folder_, true))
        GTEST_SKIP() << "no way to make a folder read-only for this user on this file system";
    expect_refused(store::Store::open(path()), path(), "本次不使用本地记录");
    storetest::set_immutable(folder_, false);
    ::chmod(folder_.c_str(), 0755);
}

TEST_F(StoreTest, LockedPastTheWait) {
    open_ok(path());
    RawConnection holder(path());
    ASSERT_TRUE(holder.exec(
        "BEGIN EXCLUSIVE; INSERT INTO checks (number, status, latest_number, checked_at)"
        " VALUES ('x', 'y', 'z', 1)"));
    const auto start = std::chrono::steady_clock::now();
    expect_refused(store::Store::open(path()), path(), "锁住");
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(store::kBusyTimeoutMs));
    holder.exec("ROLLBACK");
}

TEST_F(StoreTest, AnotherProgramsDatabaseIsLeftAlone) {
    {
        RawConnection other(path());
        ASSERT_TRUE(other.exec("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x')"));
    }
    const std::string before = read_file(path());
    expect_refused(store::Store::open(path()), path(), "其他程序的数据库");
    // Compared as a whole: a store file is no text to print.
    EXPECT_TRUE(read_file(path()) == before);
}

TEST_F(StoreTest, NewerStoreLayoutIsLeftAlone) {
    open_ok(path());
    RawConnection(path()).exec("PRAGMA user_version = 99");
    expect_refused(store::Store::open(path()), path(), "更新版本");
}

// --- Damaged files -----------------------------------------------------------

// Turns a working store into a damaged one.
using Damage = void (*)(const std::string& path);

struct DamageCase {
    const char* name;
    Damage damage;
    friend void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }
};

void overwrite(const std::string& path, std::size_t offset, const std::string& bytes) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const DamageCase kDamageCases[] = {
    {"not_a_database",
     [](const std::string& path) { write_file(path, std::string(8192, 'x') + "\nnot sqlite\n"); }},
    {"header_wiped", [](const std::string& path) { overwrite(path, 0, std::string(100, '\0')); }},
    // Pages past the header hold the tables: SQLite opens the file and
    // only the integrity check finds the garbage.
    {"pages_scribbled",
     [](const std::string& path) { overwrite(path, 4096 + 8, std::string(3 * 4096, '\x5A')); }},
};

class DamagedStore : public StoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStore, IsSetAsideAndAFreshOneMade) {
    {
        auto s = open_ok(path());
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(s->put_answer(sample_answer("GB " + std::to_string(i), kNow)));
    }
    GetParam().damage(path());
    const std::string damaged = read_file(path());

    store::Store::Opened opened = store::Store::open(path());
    ASSERT_NE(opened.store, nullptr) << opened.message;
    EXPECT_TRUE(contains(opened.message, "已损坏")) << opened.message;
    EXPECT_TRUE(contains(opened.message, "并已新建")) << opened.message;
    EXPECT_FALSE(contains(opened.message, "\n")) << opened.message;
    EXPECT_FALSE(contains(opened.message, "\\x0A")) << opened.message;

    const std::regex aside_name(
        std::regex_replace(path(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
        R"(\.damaged-\d{8}-\d{6})");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(opened.message, found, aside_name)) << opened.message;
    EXPECT_TRUE(read_file(found.str()) == damaged);

    EXPECT_FALSE(opened.store->fresh_answer("GB 1", kNow, 60).has_value());
    EXPECT_TRUE(opened.store->put_answer(sample_answer("GB 1", kNow)));
    EXPECT_TRUE(opened.store->fresh_answer("GB 1", kNow, 60).has_value());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStore, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Damage among the result rows: the answers before it are read back into the
// fresh store, and an answer it cut short is left out with every one after
// it, never reused as a shorter page than the site gave.
TEST_F(StoreTest, ADamagedStoreKeepsNoAnswerCutShort) {
    constexpr int kAnswers = 300;
    {
        auto s = open_ok(path());
        for (int i = 0; i < kAnswers; ++i)
            ASSERT_TRUE(s->put_answer(sample_answer("GB " + std::to_string(i), kNow)));
    }
    const std::string leaf = RawConnection(path()).value(
        "SELECT pageno FROM dbstat WHERE name = 'page_rows' AND pagetype = 'leaf'"
        " ORDER BY pageno LIMIT 1 OFFSET 3");
    ASSERT_FALSE(leaf.empty()) << "no dbstat in this SQLite";
    const std::size_t page = std::stoul(RawConnection(path()).value("PRAGMA page_size"));
    overwrite(path(), (std::stoul(leaf) - 1) * page, std::string(page, '\x5A'));

    store::Store::Opened opened = store::Store::open(path());
    ASSERT_NE(opened.store, nullptr) << opened.message;
    EXPECT_TRUE(contains(opened.message, "其余已无法读出")) << opened.message;
    int kept = 0;
    for (int i = 0; i < kAnswers; ++i) {
        const auto answer = opened.store->fresh_answer("GB " + std::to_string(i), kNow, kDay);
        if (!answer) continue;
        ++kept;
        EXPECT_EQ(answer->rows.size(), 3u) << i;
    }
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, kAnswers);
}

TEST_F(StoreTest, SetAsideNeverOverwrites) {
    const std::time_t when = 1'800'000'000;
    write_file(path(), "first");
    const store::SetAside first = store::set_aside(path(), when);
    write_file(path(), "second");
    write_file(path() + "-wal", "second log");
    const store::SetAside second = store::set_aside(path(), when);

    ASSERT_NE(first.path, "") << first.error;
    ASSERT_NE(second.path, "") << second.error;
    EXPECT_NE(first.path, second.path);
    EXPECT_EQ(read_file(first.path), "first");
    EXPECT_EQ(read_file(second.path), "second");
    EXPECT_EQ(read_file(second.path + "-wal"), "second log");
    EXPECT_FALSE(std::filesystem::exists(path()));
    EXPECT_FALSE(std::filesystem::exists(path() + "-wal"));
}

}  // namespace
