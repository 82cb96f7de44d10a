// The local answer store: the site's answers and the checks made from them,
// kept between runs in an SQLite file so that fresh answers are reused and a
// check can be compared with the one before it. Every method is safe to call
// from any thread, never throws, and never stops a batch: a store that fails
// disables itself and says so in one line.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "store/records.h"
#include "store/sqlite_call.h"
#include "text/text.h"

namespace store {

// How long a store waits for another process's write before giving up.
inline constexpr int kBusyTimeoutMs = 2000;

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
    static Opened open(const std::string& path);

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Keeps an answer the site gave; each in its own transaction, so a run
    // stopped midway keeps what it had. Only answered lookups belong here: a
    // failed one must not be reused. False when it was not written.
    bool put_answer(const Answer& answer);

    // The latest answer to exactly `keyword` asked at most `max_age_seconds`
    // before `now` (and not after it); none when max_age_seconds is 0 or less.
    std::optional<Answer> fresh_answer(const text::Text& keyword, std::int64_t now,
                                       std::int64_t max_age_seconds);

    bool record_check(const Check& check);

    // The latest check of `number` made strictly before `before`, typically
    // the start of this run, so this run's own checks do not hide it.
    std::optional<Check> previous_check(const text::Text& number, std::int64_t before);

    // True once a read or write failed; every later call does nothing.
    bool disabled() const;
    // The line that says why the store was disabled; "" while it works.
    std::string message() const;
    // message() the first time it is not empty, "" after that, so that
    // threads sharing the store report the failure once.
    std::string take_message();

    const std::string& path() const { return path_; }

  private:
    struct Statements;
    Store(std::string path, Connection db);
    void disable(const char* doing, const std::string& reason);
    template <typename Result, typename Work>
    Result guarded(const char* doing, Result fallback, Work work);

    const std::string path_;
    mutable std::mutex mutex_;
    Connection db_;
    std::unique_ptr<Statements> statements_;
    bool disabled_ = false;
    std::string message_;
    bool message_taken_ = false;
};

}  // namespace store
