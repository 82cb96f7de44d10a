#include "store/salvage.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "store/schema.h"
#include "store/sqlite_call.h"

namespace store {
namespace {

// What copying one table came to.
struct TableCopy {
    std::int64_t rows = 0;
    bool whole = false;
    std::optional<std::int64_t> last_first_column;  // of the last row read
};

std::vector<std::string> columns_of(sqlite3* db, const std::string& table) {
    std::vector<std::string> columns;
    Statement info(db, "SELECT name FROM pragma_table_info('" + table + "')");
    while (info.step())
        columns.push_back(info.bytes(0));
    info.reset();
    return columns;
}

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}

// Copies `table`'s readable rows, the columns `from` and `to` share, `first`
// the first of them; `keep` may pass a row over. Throws only for `to`.
TableCopy copy_table(sqlite3* from, sqlite3* to, const std::string& table, const std::string& first,
                     const std::function<bool(std::int64_t first_value)>& keep = {}) {
    TableCopy copy;
    std::vector<std::string> had;
    try {
        had = columns_of(from, table);
    } catch (const SqliteError&) {
        return copy;  // the table's layout cannot be read
    }
    // An older store without the table has nothing of it to lose.
    if (had.empty()) {
        copy.whole = true;
        return copy;
    }
    const std::vector<std::string> wanted = columns_of(to, table);
    const auto has = [](const std::vector<std::string>& columns, const std::string& column) {
        return std::find(columns.begin(), columns.end(), column) != columns.end();
    };
    if (!has(had, first) || !has(wanted, first)) return copy;
    std::vector<std::string> shared = {first};
    for (const std::string& column : had) {
        if (column != first && has(wanted, column)) shared.push_back(column);
    }
    std::string names;
    std::string values;
    for (std::size_t i = 0; i < shared.size(); ++i) {
        names += (i > 0 ? ", " : "") + quoted(shared[i]);
        values += (i > 0 ? ", ?" : "?") + std::to_string(i + 1);
    }
    Statement insert(to,
                     "INSERT INTO " + quoted(table) + " (" + names + ") VALUES (" + values + ")");
    std::optional<Statement> read;
    try {
        read.emplace(from, "SELECT " + names + " FROM " + quoted(table) + " NOT INDEXED");
    } catch (const SqliteError&) {
        return copy;
    }
    for (;;) {
        // A damaged page ends what can be read; a failure of `to` is no damage.
        try {
            if (!read->step()) break;
        } catch (const SqliteError&) {
            return copy;
        }
        const std::int64_t first_value = read->integer(0);
        copy.last_first_column = first_value;
        if (keep && !keep(first_value)) continue;
        for (std::size_t i = 0; i < shared.size(); ++i)
            insert.bind(static_cast<int>(i + 1), *read, static_cast<int>(i));
        run(insert);
        ++copy.rows;
    }
    copy.whole = true;
    return copy;
}

}  // namespace

Salvaged salvage(sqlite3* from, sqlite3* to) {
    Salvaged salvaged;
    try {
        Statement id(from, "PRAGMA application_id");
        if (!id.step() || id.integer(0) != kApplicationId) return salvaged;
    } catch (const SqliteError&) {
        return salvaged;
    }
    try {
        WriteTransaction transaction(to);
        const TableCopy runs = copy_table(from, to, "runs", "id");
        const TableCopy checks = copy_table(from, to, "checks", "id");
        const TableCopy details = copy_table(from, to, "details", "id");
        // Result rows are kept in answer order: where they stop, the answer
        // they stopped in and every later one may have lost rows.
        const TableCopy rows = copy_table(from, to, "page_rows", "lookup_id");
        std::optional<std::int64_t> rows_end;
        if (!rows.whole) rows_end = rows.last_first_column.value_or(0);
        const TableCopy lookups = copy_table(from, to, "lookups", "id", [&](std::int64_t id) {
            return !rows_end || id < *rows_end;
        });
        execute(to, "DELETE FROM page_rows WHERE lookup_id NOT IN (SELECT id FROM lookups)");
        transaction.commit();
        salvaged.checks = checks.rows;
        salvaged.whole = runs.whole && checks.whole && details.whole && rows.whole && lookups.whole;
    } catch (const SqliteError&) {
        return {};
    }
    return salvaged;
}

}  // namespace store
