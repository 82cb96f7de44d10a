/*
 * Wraps a row store in a mutex so the pool's worker threads and the main thread can share the
 * list. Every member holds the lock for the whole call and hands the call to the store. read_row
 * and locate_row return a row id with the text read under the same lock, so the id always belongs
 * to the row the text came from.
 */
#include "core/memory_list.h"

namespace core {

int MemoryList::row_count() {
    std::lock_guard lock(mutex_);
    return store_.row_count();
}

int MemoryList::add_row(const Text& label) {
    std::lock_guard lock(mutex_);
    return store_.add_row(label);
}

Text MemoryList::cell(int row, int column) {
    std::lock_guard lock(mutex_);
    return store_.cell(row, column);
}

void MemoryList::set_cell(int row, int column, const Text& t) {
    std::lock_guard lock(mutex_);
    store_.set_cell(row, column, t);
}

int MemoryList::find_row(const Text& t, int column) {
    std::lock_guard lock(mutex_);
    return store_.find_row(t, column);
}

void MemoryList::delete_row(int row) {
    std::lock_guard lock(mutex_);
    store_.delete_row(row);
}

void MemoryList::clear() {
    std::lock_guard lock(mutex_);
    store_.clear();
}

RowId MemoryList::row_id(int row) {
    std::lock_guard lock(mutex_);
    return store_.row_id(row);
}

std::pair<RowId, Text> MemoryList::read_row(int row, int column) {
    std::lock_guard lock(mutex_);
    return store_.read_row(row, column);
}

std::pair<int, Text> MemoryList::locate_row(RowId id, int hint_row, int column) {
    std::lock_guard lock(mutex_);
    return store_.locate_row(id, hint_row, column);
}

// The id and the hint reach the store under a single lock, so no insertion or deletion by another
// thread can fall between finding the row and writing its result.
bool MemoryList::set_result_of(RowId id, int hint_row, const RowResult& result) {
    std::lock_guard lock(mutex_);
    return store_.set_result_of(id, hint_row, result);
}

std::vector<std::pair<int, RowId>> MemoryList::rows_with(int column, const Text& t) {
    std::lock_guard lock(mutex_);
    return store_.rows_with(column, t);
}

// The rows are copied while the lock is held, so the caller gets one consistent view that later
// changes to the list cannot alter.
std::vector<Row> MemoryList::snapshot() {
    std::lock_guard lock(mutex_);
    return {store_.rows().begin(), store_.rows().end()};
}

// The status test and the deletion happen under one lock, so the row cannot change between them.
bool MemoryList::delete_row_if(int row, int column, const Text& t) {
    std::lock_guard lock(mutex_);
    return store_.delete_row_if(row, column, t);
}

}  // namespace core
