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

bool MemoryList::set_cells_of(RowId id, int hint_row, int first_column,
                              const std::vector<Text>& cells) {
    std::lock_guard lock(mutex_);
    return store_.set_cells_of(id, hint_row, first_column, cells);
}

bool MemoryList::delete_row_if(int row, int column, const Text& t) {
    std::lock_guard lock(mutex_);
    return store_.delete_row_if(row, column, t);
}

}  // namespace core
