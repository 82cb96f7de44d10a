// Opening the store, and every way a file can turn out unusable.
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "store/damaged_file.h"
#include "store/schema.h"
#include "store/store.h"
#include "text/one_line.h"

namespace store {
namespace {

enum class Verdict { kReady, kUnusable, kDamaged };

struct Attempt {
    Verdict verdict = Verdict::kUnusable;
    Connection db;
    std::string reason;  // why it is unusable or damaged
    // Unusable for writing only: a store already there may still be read.
    bool readable = false;
};

Attempt unusable(std::string reason) {
    return {Verdict::kUnusable, nullptr, std::move(reason)};
}

Attempt unwritable(std::string reason) {
    return {Verdict::kUnusable, nullptr, std::move(reason), true};
}

// What a failure while opening says about the file.
Attempt judge(const SqliteError& error) {
    switch (error.primary_code()) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return {Verdict::kDamaged, nullptr, error.what()};
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return unusable("locked by another program past a " +
                            std::to_string(kBusyTimeoutMs / 1000) + " s wait");
        case SQLITE_READONLY:
            return unwritable("read-only");
        case SQLITE_CANTOPEN:
            // SQLite's text does not say that the folder must take new files too.
            return unwritable("cannot open it, or make the -wal and -shm files beside it");
        case SQLITE_FULL:
        case SQLITE_IOERR:
            return unwritable(error.what());
        default:
            return unusable(error.what());
    }
}

// The first column of the first row, as text.
std::string single_value(sqlite3* db, const char* sql) {
    Statement statement(db, sql);
    std::string value = statement.step() ? statement.bytes(0) : "";
    statement.reset();
    return value;
}

// The integrity check's first finding on one line, without its heading
// ("*** in database main ***"), which names SQLite's schema, not the file.
std::string finding(const std::string& health) {
    constexpr std::string_view kHeading = "*** in database main ***";
    std::string out;
    std::size_t start = health.compare(0, kHeading.size(), kHeading) == 0 ? kHeading.size() : 0;
    for (std::size_t i = start; i < health.size(); ++i) {
        if (health[i] != '\n')
            out.push_back(health[i]);
        else if (!out.empty())
            out += "; ";
    }
    return out;
}

Attempt attempt(const std::string& path) {
    if (path.empty()) return unusable("no file named");
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return unusable("a folder is in its place");
        // A device or a pipe would swallow the answers, or hang the open.
        if (!S_ISREG(info.st_mode)) return unusable("not a regular file");
    }

    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code made;
    if (!folder.empty()) std::filesystem::create_directories(folder, made);
    if (made) return unusable("cannot make its folder " + folder.string() + ": " + made.message());

    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection db(raw);
    try {
        check(db.get(), opened);
        sqlite3_extended_result_codes(db.get(), 1);
        check(db.get(), sqlite3_busy_timeout(db.get(), kBusyTimeoutMs));
        // SQLite falls back to reading a file it may not write; a store must write.
        if (sqlite3_db_readonly(db.get(), "main") == 1) return unwritable("read-only");

        const std::string health = single_value(db.get(), "PRAGMA quick_check(1)");
        if (health != "ok") return {Verdict::kDamaged, nullptr, finding(health)};

        if (std::string refused = refusal(db.get()); !refused.empty())
            return unusable(std::move(refused));

        // WAL lets the window and a command-line run share the file, and keeps
        // each answer's own commit cheap; NORMAL syncs at checkpoints only,
        // which loses at most the latest answers on a power cut, never the file.
        if (single_value(db.get(), "PRAGMA journal_mode = WAL") != "wal")
            return unusable("cannot keep a write-ahead log beside it");
        execute(db.get(), "PRAGMA synchronous = NORMAL");

        std::string refused = prepare_schema(db.get());
        if (!refused.empty()) return unusable(std::move(refused));
    } catch (const SqliteError& error) {
        return judge(error);
    }
    return {Verdict::kReady, std::move(db), ""};
}

// `path` as an SQLite file URI: the characters a URI gives a meaning escaped.
std::string file_uri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri.push_back(c);
        }
    }
    return uri + "?" + query;
}

// Opens a store that is there for reading only. A store in write-ahead mode
// needs its shared-memory file to be read with locks; where that cannot be
// made (a read-only folder, a full disk) the file is read as it stands.
Attempt attempt_reading(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return unusable("not there");
    std::string why;
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* raw = nullptr;
        const int opened = sqlite3_open_v2(file_uri(path, query).c_str(), &raw,
                                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Connection db(raw);
        try {
            check(db.get(), opened);
            sqlite3_extended_result_codes(db.get(), 1);
            check(db.get(), sqlite3_busy_timeout(db.get(), kBusyTimeoutMs));
            // Only a store of this layout: an older one cannot be brought up to date.
            if (!schema_current(db.get())) return unusable("not a store this build can read");
            return {Verdict::kReady, std::move(db), ""};
        } catch (const SqliteError& error) {
            why = error.what();
        }
    }
    return unusable(why);
}

std::string where(const std::string& path) {
    return "answer store " + text::one_line(path);
}

}  // namespace

Store::Opened Store::open(const std::string& path) {
    Attempt first = attempt(path);
    if (first.verdict == Verdict::kReady)
        return {std::unique_ptr<Store>(new Store(path, std::move(first.db), true)), ""};
    if (first.verdict == Verdict::kUnusable && first.readable) {
        if (Attempt reading = attempt_reading(path); reading.verdict == Verdict::kReady) {
            return {std::unique_ptr<Store>(new Store(path, std::move(reading.db), false)),
                    where(path) + ": " + text::one_line(first.reason) +
                        "; the answers kept there are used, new ones are not kept"};
        }
    }
    if (first.verdict == Verdict::kUnusable)
        return {nullptr,
                where(path) + ": " + text::one_line(first.reason) + "; running without it"};

    const SetAside aside = set_aside(path, std::time(nullptr));
    struct stat info {};
    if (aside.path.empty() && stat(path.c_str(), &info) != 0) {
        // Another store that found the same damage moved the file first.
        Attempt fresh = attempt(path);
        if (fresh.verdict == Verdict::kReady)
            return {std::unique_ptr<Store>(new Store(path, std::move(fresh.db), true)), ""};
    }
    if (aside.path.empty()) {
        return {nullptr, where(path) + " is damaged (" + text::one_line(first.reason) +
                             ") and could not be set aside (" + aside.error +
                             "); running without it"};
    }
    const std::string kept = " is damaged (" + text::one_line(first.reason) + "); kept it as " +
                             text::one_line(aside.path) + " and ";
    Attempt fresh = attempt(path);
    if (fresh.verdict != Verdict::kReady) {
        return {nullptr, where(path) + kept + "could not start a fresh one (" +
                             text::one_line(fresh.reason) + "); running without it"};
    }
    return {std::unique_ptr<Store>(new Store(path, std::move(fresh.db), true)),
            where(path) + kept + "started a fresh one"};
}

}  // namespace store
