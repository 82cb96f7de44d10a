#include "store/store.h"

#include <exception>
#include <limits>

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
constexpr const char* kSelectRows =
    "SELECT number, title, publish_date, publisher, status FROM page_rows"
    " WHERE lookup_id = ?1 ORDER BY position";
constexpr const char* kInsertLookup =
    "INSERT INTO lookups (keyword, asked_at, http_status, url) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kInsertRow =
    "INSERT INTO page_rows (lookup_id, position, number, title, publish_date, publisher, status)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr const char* kInsertCheck =
    "INSERT INTO checks (number, status, latest_number, checked_at) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kSelectPrevious =
    "SELECT status, latest_number, checked_at FROM checks"
    " WHERE number = ?1 AND checked_at < ?2 ORDER BY checked_at DESC, id DESC LIMIT 1";

// now - age, held at the smallest time instead of wrapping round.
std::int64_t earliest(std::int64_t now, std::int64_t age) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(now, age, &result)) return std::numeric_limits<std::int64_t>::min();
    return result;
}

}  // namespace

struct Store::Statements {
    explicit Statements(sqlite3* db)
        : select_fresh(db, kSelectFresh),
          select_rows(db, kSelectRows),
          insert_lookup(db, kInsertLookup),
          insert_row(db, kInsertRow),
          insert_check(db, kInsertCheck),
          select_previous(db, kSelectPrevious) {}
    Statement select_fresh, select_rows, insert_lookup, insert_row, insert_check, select_previous;
};

Store::Store(std::string path, Connection db)
    : path_(std::move(path)),
      db_(std::move(db)),
      statements_(std::make_unique<Statements>(db_.get())) {}

Store::~Store() {
    // Statements first: a connection closes only once they are finalized.
    statements_.reset();
}

void Store::disable(const char* doing, const std::string& reason) {
    disabled_ = true;
    message_ = "answer store " + text::one_line(path_) + ": could not " + doing + " (" +
               text::one_line(reason) + "); running without it for the rest of this run";
    statements_.reset();
    db_.reset();  // lets go of its locks for the other processes sharing the file
}

template <typename Result, typename Work>
Result Store::guarded(const char* doing, Result fallback, Work work) {
    std::lock_guard lock(mutex_);
    if (disabled_) return fallback;
    try {
        return work(*statements_);
    } catch (const std::exception& e) {
        disable(doing, e.what());
    } catch (...) {
        disable(doing, "unknown error");
    }
    return fallback;
}

bool Store::put_answer(const Answer& answer) {
    return guarded("write", false, [&](Statements& s) {
        WriteTransaction transaction(db_.get());
        s.insert_lookup.bind(1, answer.keyword)
            .bind(2, answer.asked_at)
            .bind(3, std::int64_t{answer.http_status})
            .bind(4, answer.url);
        run(s.insert_lookup);
        const std::int64_t id = sqlite3_last_insert_rowid(db_.get());
        std::int64_t position = 0;
        for (const PageRow& row : answer.rows) {
            s.insert_row.bind(1, id)
                .bind(2, ++position)
                .bind(3, row.number)
                .bind(4, row.title)
                .bind(5, row.publish_date)
                .bind(6, row.publisher)
                .bind(7, row.status);
            run(s.insert_row);
        }
        transaction.commit();
        return true;
    });
}

std::optional<Answer> Store::fresh_answer(const text::Text& keyword, std::int64_t now,
                                          std::int64_t max_age_seconds) {
    if (max_age_seconds <= 0) return std::nullopt;
    return guarded("read", std::optional<Answer>(), [&](Statements& s) -> std::optional<Answer> {
        Statement& found = s.select_fresh;
        found.bind(1, keyword).bind(2, earliest(now, max_age_seconds)).bind(3, now);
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
        found.reset();

        Statement& rows = s.select_rows;
        rows.bind(1, id);
        try {
            while (rows.step()) {
                answer.rows.push_back(
                    {rows.bytes(0), rows.bytes(1), rows.bytes(2), rows.bytes(3), rows.bytes(4)});
            }
        } catch (...) {
            rows.reset();
            throw;
        }
        rows.reset();
        return answer;
    });
}

bool Store::record_check(const Check& check) {
    return guarded("write", false, [&](Statements& s) {
        s.insert_check.bind(1, check.number)
            .bind(2, check.status)
            .bind(3, check.latest_number)
            .bind(4, check.checked_at);
        run(s.insert_check);
        return true;
    });
}

std::optional<Check> Store::previous_check(const text::Text& number, std::int64_t before) {
    return guarded("read", std::optional<Check>(), [&](Statements& s) -> std::optional<Check> {
        Statement& found = s.select_previous;
        found.bind(1, number).bind(2, before);
        if (!found.step()) {
            found.reset();
            return std::nullopt;
        }
        Check check{number, found.bytes(0), found.bytes(1), found.integer(2)};
        found.reset();
        return check;
    });
}

bool Store::disabled() const {
    std::lock_guard lock(mutex_);
    return disabled_;
}

std::string Store::message() const {
    std::lock_guard lock(mutex_);
    return message_;
}

std::string Store::take_message() {
    std::lock_guard lock(mutex_);
    if (message_.empty() || message_taken_) return "";
    message_taken_ = true;
    return message_;
}

}  // namespace store
