// Opening the store, and every way a file can turn out unusable.
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "store/damaged_file.h"
#include "store/salvage.h"
#include "store/schema.h"
#include "store/store.h"
#include "text/one_line.h"
#include "text/system_reason.h"

namespace store {
namespace {

enum class Verdict { kReady, kUnusable, kDamaged };

struct Attempt {
    Verdict verdict = Verdict::kUnusable;
    Connection db;
    std::string reason;  // why it is unusable or damaged
    // Unusable for writing only: a store already there may still be read.
    bool readable = false;
    // Ready for reading, but of an earlier layout: read through a copy.
    bool older = false;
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
            return unusable("被其他程序锁住，等了 " + std::to_string(kBusyTimeoutMs / 1000) +
                            " 秒仍未释放");
        case SQLITE_READONLY:
            return unwritable("只读");
        case SQLITE_CANTOPEN:
            // SQLite's text does not say that the folder must take new files too.
            return unwritable("无法打开，或无法在旁边建立 -wal 和 -shm 文件");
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

constexpr const char* kFailedCheck = "完整性检查未通过";

// Whether SQLite's own check finds the file's pages sound.
bool sound(sqlite3* db) {
    try {
        return single_value(db, "PRAGMA quick_check(1)") == "ok";
    } catch (const SqliteError& error) {
        if (error.primary_code() == SQLITE_CORRUPT || error.primary_code() == SQLITE_NOTADB)
            return false;
        throw;
    }
}

// A run on a read-only store leaves a -shm file (SQLite makes it with the
// store's mode) that this user may not write; SQLite would then open even a
// writable store for reading only. Once the store is writable again, its side
// files get its mode back, as SQLite gives them when it makes them.
void restore_side_modes(const std::string& path, const struct stat& store) {
    if (access(path.c_str(), W_OK) != 0) return;
    for (const char* suffix : {"-shm", "-wal"}) {
        const std::string side = path + suffix;
        struct stat info {};
        if (stat(side.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(side.c_str(), W_OK) != 0)
            chmod(side.c_str(), store.st_mode & 0777);  // another user's stays: SQLite says 只读
    }
}

Attempt attempt(const std::string& path) {
    if (path.empty()) return unusable("没有给出文件名");
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return unusable("那里是一个文件夹");
        // A device or a pipe would swallow the answers, or hang the open.
        if (!S_ISREG(info.st_mode)) return unusable("它不是普通文件");
        restore_side_modes(path, info);
    }

    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code made;
    if (!folder.empty()) std::filesystem::create_directories(folder, made);
    if (made)
        return unusable("无法建立文件夹 " + folder.string() + "：" +
                        text::system_reason(made.value()));

    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection db(raw);
    try {
        check(db.get(), opened);
        sqlite3_extended_result_codes(db.get(), 1);
        check(db.get(), sqlite3_busy_timeout(db.get(), kBusyTimeoutMs));
        // SQLite falls back to reading a file it may not write; a store must write.
        if (sqlite3_db_readonly(db.get(), "main") == 1) return unwritable("只读");

        if (!sound(db.get())) return {Verdict::kDamaged, nullptr, kFailedCheck};

        if (std::string refused = refusal(db.get()); !refused.empty())
            return unusable(std::move(refused));

        // WAL lets the window and a command-line run share the file, and keeps
        // each answer's own commit cheap; NORMAL syncs at checkpoints only,
        // which loses at most the latest answers on a power cut, never the file.
        if (single_value(db.get(), "PRAGMA journal_mode = WAL") != "wal")
            return unusable("无法在旁边建立预写日志（-wal）");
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
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return unusable("文件不存在");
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
            // An older layout cannot be brought up to date in place; its
            // records are read into a copy of this layout instead.
            if (schema_older(db.get())) return {Verdict::kReady, std::move(db), "", true, true};
            if (!schema_current(db.get())) return unusable("不是本版程序能读的记录文件");
            return {Verdict::kReady, std::move(db), ""};
        } catch (const SqliteError& error) {
            why = error.what();
        }
    }
    return unusable(why);
}

std::string where(const std::string& path) {
    return "本地记录 " + text::one_line(path);
}

// The damaged store at `path` as it stands, for reading only; null when it
// cannot even be opened so.
Connection open_damaged(const std::string& path) {
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* raw = nullptr;
        const int opened = sqlite3_open_v2(file_uri(path, query).c_str(), &raw,
                                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Connection db(raw);
        try {
            check(db.get(), opened);
            check(db.get(), sqlite3_busy_timeout(db.get(), kBusyTimeoutMs));
            single_value(db.get(), "PRAGMA application_id");
            return db;
        } catch (const SqliteError&) {
        }
    }
    return nullptr;
}

// What the damaged store `from` (null: none could be opened) still holds,
// read into a store in memory; null when no store can be made even there.
Connection read_back(sqlite3* from, Salvaged& salvaged) {
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection memory(raw);
    try {
        check(memory.get(), opened);
        if (!prepare_schema(memory.get()).empty()) return nullptr;
    } catch (const SqliteError&) {
        return nullptr;
    }
    if (from != nullptr) salvaged = salvage(from, memory.get());
    return memory;
}

// What the message adds of the records read back.
std::string read_back_note(const Salvaged& salvaged) {
    if (salvaged.whole) return "，其中的记录已全部读回";
    return "，读回其中 " + std::to_string(salvaged.checks) + " 条查询记录，其余已无法读出";
}

}  // namespace

Store::Opened Store::open(const std::string& path) {
    Attempt first = attempt(path);
    if (first.verdict == Verdict::kReady)
        return {std::unique_ptr<Store>(new Store(path, std::move(first.db), true)), ""};
    if (first.verdict == Verdict::kUnusable && first.readable) {
        if (Attempt reading = attempt_reading(path); reading.verdict == Verdict::kReady) {
            const std::string said = where(path) + "：" + text::one_line(first.reason);
            // Damaged too, and not this run's to move: read as far as it goes.
            bool damaged = false;
            try {
                damaged = !sound(reading.db.get());
            } catch (const SqliteError&) {
                // Unsure, it is read as it stands, as before.
            }
            const std::string kept_as_is = said + "；已有的记录照常使用，新的查询结果不再保存";
            if (damaged || reading.older) {
                Salvaged salvaged;
                if (Connection held = read_back(reading.db.get(), salvaged)) {
                    return {std::unique_ptr<Store>(new Store(path, std::move(held), false)),
                            damaged ? said + "，且已损坏（" + kFailedCheck + "）" +
                                          read_back_note(salvaged) + "；新的查询结果不再保存"
                                    : kept_as_is};
                }
                if (reading.older)
                    return {nullptr, said + "，也无法读出其中的记录；本次不使用本地记录"};
            }
            return {std::unique_ptr<Store>(new Store(path, std::move(reading.db), false)),
                    kept_as_is};
        }
    }
    if (first.verdict == Verdict::kUnusable)
        return {nullptr,
                where(path) + "：" + text::one_line(first.reason) + "；本次不使用本地记录"};

    // Read before the file is moved, into memory: a fresh store takes its
    // place only then.
    Salvaged salvaged;
    Connection held = read_back(open_damaged(path).get(), salvaged);
    const SetAside aside = set_aside(path, std::time(nullptr));
    struct stat info {};
    if (aside.path.empty() && stat(path.c_str(), &info) != 0) {
        // Another store that found the same damage moved the file first.
        Attempt fresh = attempt(path);
        if (fresh.verdict == Verdict::kReady)
            return {std::unique_ptr<Store>(new Store(path, std::move(fresh.db), true)), ""};
    }
    // Without a file to keep them in, what was read back still serves this run.
    const auto only_read_back = [&](const std::string& said) -> Opened {
        if (!held) return {nullptr, said + "；本次不使用本地记录"};
        return {std::unique_ptr<Store>(new Store(path, std::move(held), false)),
                said + read_back_note(salvaged) + "；新的查询结果不再保存"};
    };
    const std::string damaged = where(path) + " 已损坏（" + text::one_line(first.reason) + "）";
    if (aside.path.empty())
        return only_read_back(damaged + "，也无法改名留存（" + aside.error + "）");
    const std::string kept = damaged + "，已改名留存为 " + text::one_line(aside.path) + "，";
    Attempt fresh = attempt(path);
    if (fresh.verdict != Verdict::kReady)
        return only_read_back(kept + "但无法新建（" + text::one_line(fresh.reason) + "）");
    if (held) salvaged = salvage(held.get(), fresh.db.get()).whole ? salvaged : Salvaged{};
    return {std::unique_ptr<Store>(new Store(path, std::move(fresh.db), true)),
            kept + "并已新建" + read_back_note(salvaged)};
}

}  // namespace store
