/*
 * Runs every BatchList operation through on_store, which hands one lambda to the owner's
 * with_store, so each read or write is a single call on the store. Compound operations such as
 * read_row, locate_row and set_result_of do the finding and the acting inside that one call, so no
 * other call can move rows between the two steps. MemoryOwner is the in-memory owner and
 * serializes calls with a mutex. When an owner passes nullptr, each operation returns its
 * fallback.
 */
#include "batch/batch_list.h"

namespace stdcheck {

namespace {

// Always passes its own store, never nullptr, because the store lives as long as the owner.
class MemoryOwner final : public RowStoreOwner {
  public:
    void with_store(const std::function<void(RowStore*)>& f) override {
        // The lock is held while `f` runs, and std::mutex is not recursive, so `f` must not call
        // back into the same list.
        std::lock_guard lock(mutex_);
        f(&store_);
    }

  private:
    std::mutex mutex_;
    RowStore store_;
};

}  // namespace

MemoryList::MemoryList() : BatchList(std::make_unique<MemoryOwner>()) {}

template <typename R, typename F>
R BatchList::on_store(R fallback, F f) {
    // The result starts as the fallback and stays so when the store is null: row_count then gives
    // 0, add_row -1, and cell "".
    R result = fallback;
    owner_->with_store([&](RowStore* store) {
        if (store != nullptr) result = f(*store);
    });
    return result;
}

int BatchList::row_count() {
    return on_store(0, [](RowStore& s) { return s.row_count(); });
}

int BatchList::add_row(const Text& label) {
    return on_store(-1, [&](RowStore& s) { return s.add_row(label); });
}

Text BatchList::cell(int row, int column) {
    return on_store(Text(), [&](RowStore& s) { return s.cell(row, column); });
}

text::Utf8Text BatchList::place(int row) {
    return on_store(text::Utf8Text(), [&](RowStore& s) {
        // A row index out of range gives an empty place instead of reaching into the store.
        return s.valid_row(row) ? s.row(row).details.place : text::Utf8Text();
    });
}

text::Utf8Text BatchList::place_of(RowId id, int hint_row) {
    return on_store(text::Utf8Text(), [&](RowStore& s) {
        // The identity is looked for from the hint. When the row is gone the index is -1, which
        // valid_row rejects.
        const int row = s.locate_row(id, hint_row, kColumnNumber).first;
        return s.valid_row(row) ? s.row(row).details.place : text::Utf8Text();
    });
}

void BatchList::set_cell(int row, int column, const Text& t) {
    // Operations with no result return a dummy 0, so they fit on_store's result type.
    on_store(0, [&](RowStore& s) {
        s.set_cell(row, column, t);
        return 0;
    });
}

int BatchList::find_row(const Text& t, int column) {
    return on_store(-1, [&](RowStore& s) { return s.find_row(t, column); });
}

void BatchList::delete_row(int row) {
    on_store(0, [&](RowStore& s) {
        s.delete_row(row);
        return 0;
    });
}

void BatchList::clear() {
    on_store(0, [](RowStore& s) {
        s.clear();
        return 0;
    });
}

std::pair<RowId, Text> BatchList::read_row(int row, int column) {
    return on_store(std::pair<RowId, Text>{0, Text()},
                    [&](RowStore& s) { return s.read_row(row, column); });
}

std::pair<int, Text> BatchList::locate_row(RowId id, int hint_row, int column) {
    return on_store(std::pair<int, Text>{-1, Text()},
                    [&](RowStore& s) { return s.locate_row(id, hint_row, column); });
}

bool BatchList::set_result_of(RowId id, int hint_row, const RowResult& result) {
    return on_store(false, [&](RowStore& s) { return s.set_result_of(id, hint_row, result); });
}

bool BatchList::delete_row_if(int row, int column, const Text& t) {
    return on_store(false, [&](RowStore& s) { return s.delete_row_if(row, column, t); });
}

std::vector<std::pair<int, RowId>> BatchList::rows_with(int column, const Text& t) {
    return on_store(std::vector<std::pair<int, RowId>>{},
                    [&](RowStore& s) { return s.rows_with(column, t); });
}

void BatchList::set_source(int row, const RowSource& source) {
    on_store(0, [&](RowStore& s) {
        s.set_source(row, source);
        return 0;
    });
}

std::vector<Row> BatchList::snapshot() {
    // The copy is made inside the one call, so it shows every row as it stood at a single moment.
    return on_store(std::vector<Row>{},
                    [](RowStore& s) { return std::vector<Row>(s.rows().begin(), s.rows().end()); });
}

}  // namespace stdcheck
