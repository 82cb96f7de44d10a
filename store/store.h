// The local answer store: the site's answers and the checks made from them,
// kept between runs in an SQLite file so that fresh answers are reused and a
// check can be compared with the one before it. Every method is safe to call
// from any thread, never throws, and never stops a batch: a store that fails
// disables itself and says so in one line.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "store/records.h"
#include "store/sqlite_call.h"
#include "text/text.h"

namespace store {

// How long a store waits for another process's write before giving up.
inline constexpr int kBusyTimeoutMs = 2000;

// Answers and checks are kept in memory and written together, one
// transaction for many: at this many, or once the first of them has waited
// this long (told at the next write), at a read that asks for one of them,
// at flush() and when the store goes. A run killed midway loses what waited,
// never the file.
inline constexpr std::size_t kWritesPerCommit = 256;
inline constexpr std::chrono::milliseconds kLongestUnwritten{1000};

class Store {
  public:
    struct Opened {
        std::unique_ptr<Store> store;  // null when the run goes on without a store
        std::string message;           // one UTF-8 line; "" when all is well
    };

    // Opens the store at `path`, making its folder and the file as needed. A
    // damaged file is set aside under a new name and a fresh store made in its
    // place (with a message); a store that cannot be used otherwise (read-only,
    // locked past kBusyTimeoutMs, a folder, another program's database) yields
    // no store and a message saying what and where.
    // A store that is there but cannot be written (a read-only file or
    // folder, a full disk) is opened for reading: its answers are reused and
    // the message says that new ones are not kept.
    static Opened open(const std::string& path);

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Keeps an answer the site gave, whole or not at all. Only answered
    // lookups belong here: a failed one must not be reused. False when it
    // will not be written (a store that cannot be written, or has failed).
    bool put_answer(const Answer& answer);

    // The latest answer to exactly `keyword` asked at most `max_age_seconds`
    // before `now` (and not after it); none when max_age_seconds is 0 or less.
    std::optional<Answer> fresh_answer(const text::Text& keyword, std::int64_t now,
                                       std::int64_t max_age_seconds);

    // The latest answer to exactly `keyword`, whatever its age: what the site
    // last said, for a row whose lookup failed now.
    std::optional<Answer> latest_answer(const text::Text& keyword);

    // Keeps a detail page the site answered, as put_answer keeps a search's.
    bool put_detail(const Detail& detail);
    // The latest detail page kept for exactly `url`, as fresh_answer and
    // latest_answer read answers.
    std::optional<Detail> fresh_detail(const text::Text& url, std::int64_t now,
                                       std::int64_t max_age_seconds);
    std::optional<Detail> latest_detail(const text::Text& url);

    // Numbers a run, so that its checks are compared with earlier runs' only,
    // whatever the clock says; 0 when the store cannot be written (every
    // kept check is then earlier).
    std::int64_t begin_run(std::int64_t started_at);

    bool record_check(const Check& check);

    // Writes what waits now: a run that ends, so that another reads it.
    // False when the store cannot write (now or before).
    bool flush();

    // The latest check of `number` from a run before `run` (begin_run's
    // number; 0: any kept check), so this run's own checks do not hide it.
    std::optional<Check> previous_check(const text::Text& number, std::int64_t run);

    // Every kept check of `number`, oldest first: by run, and within a run in
    // the order kept (checks from before runs were numbered come first).
    std::vector<Check> checks_of(const text::Text& number);

    // True once a read failed; every later call does nothing.
    bool disabled() const;
    // True while new answers and checks are kept: false for a store opened
    // for reading, or once a write failed past its retries.
    bool writable() const;
    // The line that says why the store was disabled; "" while it works.
    std::string message() const;
    // message() the first time it is not empty, "" after that, so that
    // threads sharing the store report the failure once.
    std::string take_message();

    const std::string& path() const { return path_; }

  private:
    struct Statements;
    Store(std::string path, Connection db, bool writable);
    void disable(const char* doing, const std::string& reason);
    void stop_writing(const std::string& reason);
    template <typename Result, typename Work>
    Result guarded(const char* doing, Result fallback, Work work);
    template <typename Work>
    bool guarded_write(Work work);
    using Unwritten = std::variant<Answer, Detail, Check>;
    // Keeps `item` to write with the others, writing them all when they are
    // many or the first has waited long enough.
    bool keep(Unwritten item);
    // Writes what waits in one transaction; under the lock.
    void flush_locked();
    // Writes what waits first when one of it is what `wanted` picks, so that
    // a read always sees what was kept before it; under the lock.
    template <typename Wanted>
    void flush_if_locked(const Wanted& wanted);
    void write_answer(Statements& s, const Answer& answer);
    void write_detail(Statements& s, const Detail& detail);
    void write_check(Statements& s, const Check& check);
    std::optional<Answer> read_answer(Statements& s, Statement& found, const text::Text& keyword);
    static std::optional<Detail> read_detail(Statement& found, const text::Text& url);

    const std::string path_;
    mutable std::mutex mutex_;
    Connection db_;
    std::unique_ptr<Statements> statements_;
    bool disabled_ = false;
    bool writable_ = true;
    std::string message_;
    bool message_taken_ = false;
    std::vector<Unwritten> unwritten_;
    std::chrono::steady_clock::time_point unwritten_since_{};
};

}  // namespace store
