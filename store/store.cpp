/*
 * Keeps looked-up answers, detail pages and checks in an SQLite store and reads them back. Writes
 * are queued in unwritten_ and committed together in one transaction once the batch is large
 * enough or old enough, on flush, or when the store is destroyed. Every public method holds
 * mutex_. Reads go through guarded, which shuts the store down for the rest of the run on any
 * failure. Writes go through flush_locked or guarded_write, which retry a lock up to kWriteTries
 * times and otherwise only stop writing. Before a read, any queued item it could match is flushed
 * first so the read sees it.
 */
#include "store/store.h"

#include <chrono>
#include <exception>
#include <limits>
#include <thread>

#include "text/one_line.h"

namespace store {
namespace {

// The answer with its rows: the latest within the window, the newest first
// among answers of the same second. The (keyword, asked_at) index holds the
// rowid too, so this is one index probe.
constexpr const char* kSelectFresh =
    "SELECT id, asked_at, http_status, url FROM lookups"
    " WHERE keyword = ?1 AND asked_at BETWEEN ?2 AND ?3"
    " ORDER BY asked_at DESC, id DESC LIMIT 1";
// Rows come back by position, which write_answer numbers from 1 in the order of answer.rows.
constexpr const char* kSelectRows =
    "SELECT number, title, publish_date, publisher, status, implement_date, detail_link,"
    " site_status FROM page_rows"
    " WHERE lookup_id = ?1 ORDER BY position";
constexpr const char* kInsertLookup =
    "INSERT INTO lookups (keyword, asked_at, http_status, url) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kInsertRow =
    "INSERT INTO page_rows (lookup_id, position, number, title, publish_date, publisher, status,"
    " implement_date, detail_link, site_status) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
constexpr const char* kSelectLatest =
    "SELECT id, asked_at, http_status, url FROM lookups"
    " WHERE keyword = ?1 ORDER BY asked_at DESC, id DESC LIMIT 1";
// The Statements constructor joins this column list with one of the two WHERE tails below;
// read_detail reads the columns by these positions.
constexpr const char* kDetailColumns =
    "SELECT asked_at, http_status, number, implement_date, status, replacement_text FROM details";
constexpr const char* kSelectFreshDetail =
    " WHERE url = ?1 AND asked_at BETWEEN ?2 AND ?3 ORDER BY asked_at DESC, id DESC LIMIT 1";
constexpr const char* kSelectLatestDetail =
    " WHERE url = ?1 ORDER BY asked_at DESC, id DESC LIMIT 1";
constexpr const char* kInsertDetail =
    "INSERT INTO details (url, asked_at, http_status, number, implement_date, status,"
    " replacement_text) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr const char* kInsertRun = "INSERT INTO runs (started_at) VALUES (?1)";
// Column order matches the bind indexes 1 to 13 in write_check.
constexpr const char* kInsertCheck =
    "INSERT INTO checks (number, status, latest_number, checked_at, run, site_status, note,"
    " from_store, asked_at, upcoming_number, upcoming_date, upcoming_known, place)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
// Checks of one run are in the order they were kept (id); runs in the order
// they began.
constexpr const char* kSelectPrevious =
    "SELECT status, latest_number, checked_at, run, site_status, note, from_store, asked_at,"
    " upcoming_number, upcoming_date, upcoming_known, place"
    " FROM checks WHERE number = ?1 AND (?2 = 0 OR run < ?2) ORDER BY run DESC, id DESC LIMIT 1";
// Oldest first, in the order checks_of's comment gives.
constexpr const char* kSelectHistory =
    "SELECT status, latest_number, checked_at, run, site_status, note, from_store, asked_at,"
    " upcoming_number, upcoming_date, upcoming_known, place"
    " FROM checks WHERE number = ?1 ORDER BY run, id";

// A write that meets another program's lock is tried again this many times,
// each after the connection's own wait, before the store stops writing.
constexpr int kWriteTries = 3;

// Both codes count as another connection holding the file, so both are retried.
bool locked(const SqliteError& e) {
    return e.primary_code() == SQLITE_BUSY || e.primary_code() == SQLITE_LOCKED;
}

// now - age, held at the smallest time instead of wrapping round.
std::int64_t earliest(std::int64_t now, std::int64_t age) {
    std::int64_t result = 0;
    // Example: now = -2, age = INT64_MAX overflows and yields INT64_MIN, so BETWEEN still covers
    // every time up to now.
    if (__builtin_sub_overflow(now, age, &result)) return std::numeric_limits<std::int64_t>::min();
    return result;
}

// The check a statement selecting kSelectPrevious's columns stepped to.
Check read_check(Statement& found, const text::Text& number) {
    // Fields follow the column order of kSelectPrevious and kSelectHistory; the two stored integer
    // flags become bools through != 0.
    return {number,
            found.bytes(0),
            found.bytes(1),
            found.integer(2),
            found.integer(3),
            found.bytes(4),
            found.bytes(5),
            found.integer(6) != 0,
            found.integer(7),
            found.bytes(8),
            found.bytes(9),
            found.integer(10) != 0,
            text::Utf8Text(found.bytes(11))};
}

}  // namespace

// One prepared statement per query, all prepared when the Store is built, so an SQL error shows up
// in the constructor and not mid-run.
struct Store::Statements {
    explicit Statements(sqlite3* db)
        : select_fresh(db, kSelectFresh),
          select_rows(db, kSelectRows),
          insert_lookup(db, kInsertLookup),
          insert_row(db, kInsertRow),
          insert_check(db, kInsertCheck),
          select_previous(db, kSelectPrevious),
          select_latest(db, kSelectLatest),
          insert_run(db, kInsertRun),
          select_fresh_detail(db, (std::string(kDetailColumns) + kSelectFreshDetail).c_str()),
          select_latest_detail(db, (std::string(kDetailColumns) + kSelectLatestDetail).c_str()),
          insert_detail(db, kInsertDetail),
          select_history(db, kSelectHistory) {}
    Statement select_fresh, select_rows, insert_lookup, insert_row, insert_check, select_previous,
        select_latest, insert_run, select_fresh_detail, select_latest_detail, insert_detail,
        select_history;
};

// statements_ is prepared from db_.get(), so it relies on db_ having been moved in first.
Store::Store(std::string path, Connection db, bool writable)
    : path_(std::move(path)),
      db_(std::move(db)),
      statements_(std::make_unique<Statements>(db_.get())),
      writable_(writable) {}

Store::~Store() {
    {
        std::lock_guard lock(mutex_);
        // Queued items are written before the connection goes; if the store has stopped writing,
        // flush_locked drops them instead.
        flush_locked();
    }
    // Statements first: a connection closes only once they are finalized.
    statements_.reset();
}

void Store::disable(const char* doing, const std::string& reason) {
    // Statements are dropped before the connection for the same reason as in the destructor; every
    // later call sees disabled_ and returns its fallback.
    disabled_ = true;
    message_ = "本地记录 " + text::one_line(path_) + "：无法" + doing + "（" +
               text::one_line(reason) + "），本次运行余下部分不再使用";
    statements_.reset();
    db_.reset();  // lets go of its locks for the other processes sharing the file
}

void Store::stop_writing(const std::string& reason) {
    // The connection stays open, so reads go on; this message replaces any earlier one.
    writable_ = false;
    message_ = "本地记录 " + text::one_line(path_) + "：无法写入（" + text::one_line(reason) +
               "），已有的记录照常使用，新的查询结果不再保存";
}

// A write that fails leaves the store readable: what it holds is still good.
// A lock is waited for and tried again first, since another run's write ends.
template <typename Work>
bool Store::guarded_write(Work work) {
    std::lock_guard lock(mutex_);
    if (disabled_ || !writable_) return false;
    for (int tries = 1;; ++tries) {
        try {
            return work(*statements_);
        } catch (const SqliteError& e) {
            // Example with kWriteTries = 3: a lock on tries 1 and 2 runs `work` again from the
            // start, and a third lock stops writing, so `work` must be safe to repeat.
            if (locked(e) && tries < kWriteTries) continue;
            stop_writing(e.what());
        } catch (const std::exception& e) {
            stop_writing(e.what());
        } catch (...) {
            stop_writing("未知错误");
        }
        return false;
    }
}

template <typename Result, typename Work>
Result Store::guarded(const char* doing, Result fallback, Work work) {
    std::lock_guard lock(mutex_);
    // Only disabled_ is checked: a store that has stopped writing still serves reads.
    if (disabled_) return fallback;
    try {
        return work(*statements_);
    } catch (const std::exception& e) {
        // Any failure while reading closes the store, so every later call returns its fallback
        // without touching the file.
        disable(doing, e.what());
    } catch (...) {
        disable(doing, "未知错误");
    }
    return fallback;
}

void Store::write_answer(Statements& s, const Answer& answer) {
    s.insert_lookup.bind(1, answer.keyword)
        .bind(2, answer.asked_at)
        .bind(3, std::int64_t{answer.http_status})
        .bind(4, answer.url);
    run(s.insert_lookup);
    // The id of the lookup row just inserted on this connection becomes each page row's lookup_id.
    const std::int64_t id = sqlite3_last_insert_rowid(db_.get());
    // Positions start at 1: three rows are stored as 1, 2 and 3, and kSelectRows reads them back
    // in that order.
    std::int64_t position = 0;
    for (const PageRow& row : answer.rows) {
        s.insert_row.bind(1, id)
            .bind(2, ++position)
            .bind(3, row.number)
            .bind(4, row.title)
            .bind(5, row.publish_date)
            .bind(6, row.publisher)
            .bind(7, row.status)
            .bind(8, row.implement_date)
            .bind(9, row.detail_link)
            .bind(10, row.site_status);
        run(s.insert_row);
    }
}

void Store::write_detail(Statements& s, const Detail& detail) {
    s.insert_detail.bind(1, detail.url)
        .bind(2, detail.asked_at)
        .bind(3, std::int64_t{detail.http_status})
        .bind(4, detail.number)
        .bind(5, detail.implement_date)
        .bind(6, detail.status)
        .bind(7, detail.replacement_text);
    run(s.insert_detail);
}

void Store::write_check(Statements& s, const Check& check) {
    s.insert_check.bind(1, check.number)
        .bind(2, check.status)
        .bind(3, check.latest_number)
        .bind(4, check.checked_at)
        .bind(5, check.run)
        .bind(6, check.site_status)
        .bind(7, check.note)
        .bind(8, std::int64_t{check.from_store ? 1 : 0})
        .bind(9, check.asked_at)
        .bind(10, check.upcoming_number)
        .bind(11, check.upcoming_date)
        .bind(12, std::int64_t{check.upcoming_known ? 1 : 0})
        .bind(13, check.place.str());
    run(s.insert_check);
}

// Queues the item and writes the batch once it holds kWritesPerCommit items or its oldest item has
// waited kLongestUnwritten. Age is only checked when an item arrives. Returns whether the store
// can still write after that.
bool Store::keep(Unwritten item) {
    std::lock_guard lock(mutex_);
    if (disabled_ || !writable_) return false;
    const auto now = std::chrono::steady_clock::now();
    // The clock starts with the first item of an empty batch, so it measures the age of the oldest
    // unwritten item.
    if (unwritten_.empty()) unwritten_since_ = now;
    unwritten_.push_back(std::move(item));
    if (unwritten_.size() >= kWritesPerCommit || now - unwritten_since_ >= kLongestUnwritten)
        flush_locked();
    return !disabled_ && writable_;
}

void Store::flush_locked() {
    if (unwritten_.empty()) return;
    std::vector<Unwritten> items = std::move(unwritten_);
    // The batch is taken out before writing, so a batch that fails is dropped, not kept for a
    // later try; clear puts the moved-from vector into a known empty state.
    unwritten_.clear();
    // A store that has stopped writing discards what it had queued.
    if (disabled_ || !writable_) return;
    for (int tries = 1;; ++tries) {
        try {
            // The whole batch goes into one transaction: a failure rolls back every item in it,
            // and a lock retry writes them all again.
            WriteTransaction transaction(db_.get());
            for (const Unwritten& item : items) {
                std::visit(
                    [&](const auto& kept) {
                        using Kept = std::decay_t<decltype(kept)>;
                        // Any alternative that is neither an Answer nor a Detail is written as a
                        // Check.
                        if constexpr (std::is_same_v<Kept, Answer>) {
                            write_answer(*statements_, kept);
                        } else if constexpr (std::is_same_v<Kept, Detail>) {
                            write_detail(*statements_, kept);
                        } else {
                            write_check(*statements_, kept);
                        }
                    },
                    item);
            }
            transaction.commit();
            return;
        } catch (const SqliteError& e) {
            if (locked(e) && tries < kWriteTries) continue;
            stop_writing(e.what());
        } catch (const std::exception& e) {
            stop_writing(e.what());
        } catch (...) {
            stop_writing("未知错误");
        }
        return;
    }
}

template <typename Wanted>
void Store::flush_if_locked(const Wanted& wanted) {
    // The caller must hold mutex_. When any queued item satisfies `wanted`, the whole batch is
    // written, not only the matching items.
    for (const Unwritten& item : unwritten_) {
        if (std::visit(wanted, item)) {
            flush_locked();
            return;
        }
    }
}

bool Store::flush() {
    std::lock_guard lock(mutex_);
    flush_locked();
    // The result tells whether the store can still write, not whether anything was queued.
    return !disabled_ && writable_;
}

bool Store::put_answer(const Answer& answer) {
    return keep(answer);
}

// The answer `found` stepped to, with its rows; none when it found nothing.
std::optional<Answer> Store::read_answer(Statements& s, Statement& found,
                                         const text::Text& keyword) {
    if (!found.step()) {
        found.reset();
        return std::nullopt;
    }
    Answer answer;
    answer.keyword = keyword;
    const std::int64_t id = found.integer(0);
    answer.asked_at = found.integer(1);
    answer.http_status = static_cast<int>(found.integer(2));
    answer.url = found.bytes(3);
    // The lookup row is copied out and its statement reset before the page rows are read.
    found.reset();

    Statement& rows = s.select_rows;
    rows.bind(1, id);
    try {
        while (rows.step()) {
            // PageRow is filled in kSelectRows' column order.
            answer.rows.push_back({rows.bytes(0), rows.bytes(1), rows.bytes(2), rows.bytes(3),
                                   rows.bytes(4), rows.bytes(5), rows.bytes(6), rows.bytes(7)});
        }
    } catch (...) {
        rows.reset();
        throw;
    }
    rows.reset();
    return answer;
}

std::optional<Answer> Store::fresh_answer(const text::Text& keyword, std::int64_t now,
                                          std::int64_t max_age_seconds) {
    // A zero or negative age can never find an answer, so the store is not touched and no lock is
    // taken.
    if (max_age_seconds <= 0) return std::nullopt;
    return guarded("读取", std::optional<Answer>(), [&](Statements& s) {
        // An answer queued for this keyword is written first, so an answer kept a moment ago
        // counts as fresh.
        flush_if_locked([&](const Unwritten& item) {
            const Answer* kept = std::get_if<Answer>(&item);
            return kept != nullptr && kept->keyword == keyword;
        });
        Statement& found = s.select_fresh;
        // The window runs from now - age to now. Example: now = 1000 and age = 600 match asked_at
        // 400 to 1000, and a row asked after now is skipped.
        found.bind(1, keyword).bind(2, earliest(now, max_age_seconds)).bind(3, now);
        return read_answer(s, found, keyword);
    });
}

std::optional<Answer> Store::latest_answer(const text::Text& keyword) {
    return guarded("读取", std::optional<Answer>(), [&](Statements& s) {
        flush_if_locked([&](const Unwritten& item) {
            const Answer* kept = std::get_if<Answer>(&item);
            return kept != nullptr && kept->keyword == keyword;
        });
        Statement& found = s.select_latest;
        found.bind(1, keyword);
        return read_answer(s, found, keyword);
    });
}

bool Store::put_detail(const Detail& detail) {
    return keep(detail);
}

std::optional<Detail> Store::read_detail(Statement& found, const text::Text& url) {
    if (!found.step()) {
        found.reset();
        return std::nullopt;
    }
    Detail detail{url,
                  found.integer(0),
                  static_cast<int>(found.integer(1)),
                  found.bytes(2),
                  found.bytes(3),
                  found.bytes(4),
                  found.bytes(5)};
    found.reset();
    return detail;
}

std::optional<Detail> Store::fresh_detail(const text::Text& url, std::int64_t now,
                                          std::int64_t max_age_seconds) {
    // As with answers, a zero or negative age never matches, so nothing is read.
    if (max_age_seconds <= 0) return std::nullopt;
    return guarded("读取", std::optional<Detail>(), [&](Statements& s) {
        flush_if_locked([&](const Unwritten& item) {
            const Detail* kept = std::get_if<Detail>(&item);
            return kept != nullptr && kept->url == url;
        });
        Statement& found = s.select_fresh_detail;
        found.bind(1, url).bind(2, earliest(now, max_age_seconds)).bind(3, now);
        return read_detail(found, url);
    });
}

std::optional<Detail> Store::latest_detail(const text::Text& url) {
    return guarded("读取", std::optional<Detail>(), [&](Statements& s) {
        flush_if_locked([&](const Unwritten& item) {
            const Detail* kept = std::get_if<Detail>(&item);
            return kept != nullptr && kept->url == url;
        });
        Statement& found = s.select_latest_detail;
        found.bind(1, url);
        return read_detail(found, url);
    });
}

std::int64_t Store::begin_run(std::int64_t started_at) {
    std::int64_t run = 0;
    // run stays 0 when the store cannot write or the insert fails; 0 is also the run of checks
    // made before runs were numbered.
    guarded_write([&](Statements& s) {
        s.insert_run.bind(1, started_at);
        store::run(s.insert_run);
        // The new runs row's rowid is the run number; AUTOINCREMENT keeps it from reusing an
        // earlier number.
        run = sqlite3_last_insert_rowid(db_.get());
        return true;
    });
    return run;
}

bool Store::record_check(const Check& check) {
    return keep(check);
}

std::optional<Check> Store::previous_check(const text::Text& number, std::int64_t run) {
    return guarded("读取", std::optional<Check>(), [&](Statements& s) -> std::optional<Check> {
        // This run's own checks are not asked for: they wait on.
        flush_if_locked([&](const Unwritten& item) {
            const Check* kept = std::get_if<Check>(&item);
            // Only queued checks this query could return cause a flush: any run when run is 0,
            // otherwise an earlier run.
            return kept != nullptr && kept->number == number && (run == 0 || kept->run < run);
        });
        Statement& found = s.select_previous;
        // ?2 is bound once and used twice in the SQL, both as the "no limit" test and as the run
        // bound.
        found.bind(1, number).bind(2, run);
        if (!found.step()) {
            found.reset();
            return std::nullopt;
        }
        Check check = read_check(found, number);
        found.reset();
        return check;
    });
}

std::vector<Check> Store::checks_of(const text::Text& number) {
    return guarded("读取", std::vector<Check>(), [&](Statements& s) {
        flush_if_locked([&](const Unwritten& item) {
            const Check* kept = std::get_if<Check>(&item);
            return kept != nullptr && kept->number == number;
        });
        Statement& found = s.select_history;
        found.bind(1, number);
        std::vector<Check> checks;
        try {
            // Every check of this number, across all runs, in kSelectHistory's order.
            while (found.step())
                checks.push_back(read_check(found, number));
        } catch (...) {
            found.reset();
            throw;
        }
        found.reset();
        return checks;
    });
}

bool Store::disabled() const {
    std::lock_guard lock(mutex_);
    return disabled_;
}

bool Store::writable() const {
    std::lock_guard lock(mutex_);
    return !disabled_ && writable_;
}

std::string Store::message() const {
    std::lock_guard lock(mutex_);
    return message_;
}

std::string Store::take_message() {
    std::lock_guard lock(mutex_);
    // Hands out the message once; later calls get "" while message_taken_ stays set.
    if (message_.empty() || message_taken_) return "";
    message_taken_ = true;
    return message_;
}

}  // namespace store
