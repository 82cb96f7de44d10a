// Several writers on one file (threads, Store objects, processes), and a
// write that fails midway disabling the store instead of stopping the batch.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace {

using storetest::RawConnection;
using storetest::sample_answer;
using storetest::StoreTest;

constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kDay = 24 * 3600;
constexpr int kAnswersEach = 150;

std::string keyword(const std::string& writer, int i) {
    return writer + " " + std::to_string(i);
}

// Writes kAnswersEach answers and a check for each, then ends as a run
// does; true when all were kept.
bool write_all(store::Store& s, const std::string& writer) {
    bool all = true;
    for (int i = 0; i < kAnswersEach; ++i) {
        all = s.put_answer(sample_answer(keyword(writer, i), kNow)) && all;
        all = s.record_check({keyword(writer, i), GBK("现行"), "", kNow}) && all;
    }
    return s.flush() && all;
}

void expect_all_kept(store::Store& s, const std::string& writer) {
    for (int i = 0; i < kAnswersEach; ++i) {
        EXPECT_TRUE(s.fresh_answer(keyword(writer, i), kNow, kDay).has_value())
            << keyword(writer, i);
        EXPECT_TRUE(s.previous_check(keyword(writer, i), kNow + 1).has_value())
            << keyword(writer, i);
    }
}

TEST_F(StoreTest, TwoStoresWriteAtOnce) {
    auto first = open_ok(path());
    auto second = open_ok(path());
    std::atomic<bool> first_ok{false};
    std::thread other([&] { first_ok = write_all(*first, "first"); });
    EXPECT_TRUE(write_all(*second, "second"));
    other.join();
    EXPECT_TRUE(first_ok);
    expect_all_kept(*first, "second");
    expect_all_kept(*second, "first");
    EXPECT_FALSE(first->disabled()) << first->message();
    EXPECT_FALSE(second->disabled()) << second->message();
}

TEST_F(StoreTest, TwoProcessesWriteAtOnce) {
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        store::Store::Opened opened = store::Store::open(path());
        ::_exit(opened.store != nullptr && write_all(*opened.store, "child") ? 0 : 1);
    }
    auto s = open_ok(path());
    EXPECT_TRUE(write_all(*s, "parent"));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_all_kept(*s, "child");
    expect_all_kept(*s, "parent");
}

// One store shared by worker threads: one writes while others read.
TEST_F(StoreTest, ThreadsShareOneStore) {
    auto s = open_ok(path());
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!done) {
                const auto answer = s->fresh_answer(keyword("shared", 0), kNow, kDay);
                if (answer && answer->rows.size() != 3) ++wrong;
                s->previous_check(keyword("shared", 1), kNow + 1);
            }
        });
    }
    EXPECT_TRUE(write_all(*s, "shared"));
    done = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(wrong, 0);
    expect_all_kept(*s, "shared");
}

// A write lock held past every try: the store stops writing, says so once,
// and goes on reading what it holds.
TEST_F(StoreTest, AWriteThatFailsStopsTheWritesOnly) {
    auto s = open_ok(path());
    ASSERT_TRUE(s->put_answer(sample_answer("GB 1", kNow)));
    ASSERT_TRUE(s->flush());
    RawConnection holder(path());
    ASSERT_TRUE(holder.exec(
        "BEGIN IMMEDIATE; INSERT INTO checks (number, status, latest_number, checked_at)"
        " VALUES ('x', 'y', 'z', 1)"));

    s->put_answer(sample_answer("GB 2", kNow));
    EXPECT_FALSE(s->flush());
    EXPECT_FALSE(s->disabled());
    EXPECT_FALSE(s->writable());
    const std::string message = s->message();
    EXPECT_NE(message.find(path()), std::string::npos) << message;
    EXPECT_NE(message.find("无法写入"), std::string::npos) << message;
    EXPECT_NE(message.find("新的查询结果不再保存"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_EQ(s->take_message(), message);
    EXPECT_EQ(s->take_message(), "");

    holder.exec("ROLLBACK");
    EXPECT_TRUE(s->fresh_answer("GB 1", kNow, kDay).has_value());
    EXPECT_FALSE(s->record_check({"GB 1", GBK("现行"), "", kNow}));
    EXPECT_FALSE(open_ok(path())->fresh_answer("GB 2", kNow, kDay).has_value());
}

// A lock another run lets go of within the tries is waited for: the answer
// is kept, and the store keeps writing.
TEST_F(StoreTest, ALockMetMidRunIsWaitedFor) {
    auto s = open_ok(path());
    RawConnection holder(path());
    ASSERT_TRUE(holder.exec(
        "BEGIN IMMEDIATE; INSERT INTO checks (number, status, latest_number, checked_at)"
        " VALUES ('x', 'y', 'z', 1)"));
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(store::kBusyTimeoutMs * 3 / 2));
        holder.exec("ROLLBACK");
    });
    ASSERT_TRUE(s->put_answer(sample_answer("GB 2", kNow)));
    const bool written = s->flush();
    release.join();
    EXPECT_TRUE(written) << s->message();
    EXPECT_TRUE(s->writable());
    EXPECT_TRUE(s->put_answer(sample_answer("GB 3", kNow)));
    EXPECT_TRUE(s->flush());
    EXPECT_TRUE(open_ok(path())->fresh_answer("GB 2", kNow, kDay).has_value());
}

// The file size limit stands in for a full disk: what the store holds is
// still read.
TEST_F(StoreTest, AFullDiskStopsTheWritesOnly) {
    auto s = open_ok(path());
    ASSERT_TRUE(s->put_answer(sample_answer("GB 1", kNow)));
    ASSERT_TRUE(s->flush());
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = 256 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);

    store::Answer large = sample_answer("GB 2", kNow);
    large.rows[0].title.assign(512 * 1024, 'x');
    s->put_answer(large);
    const bool written = s->flush();

    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(s->writable());
    EXPECT_NE(s->message().find("无法写入"), std::string::npos) << s->message();
    EXPECT_TRUE(s->fresh_answer("GB 1", kNow, kDay).has_value());
}

}  // namespace
