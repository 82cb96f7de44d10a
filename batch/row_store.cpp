/*
 * Keeps the batch list's rows in a deque, each with an identity drawn from a counter that only
 * grows. Every insert, removal and reset is bracketed by the observer's before and after calls,
 * and every cell write ends with changed(). Calls that take an index ignore rows or columns out of
 * range. The identity-based calls (find_id, locate_row, set_result_of) let a batch find its row
 * again after rows above it were deleted, starting from the index it last knew.
 */
#include "batch/row_store.h"

namespace stdcheck {

int RowStore::add_row(const text::Text& label) {
    // The index is taken before the push, so it equals the old count, which is the new row's place
    // at the end; before_insert hears it before the deque grows.
    const int at = row_count();
    if (observer_) observer_->before_insert(at);
    Row r;
    // next_id_ starts at 1 and only grows, so 0 stays free to mean no row and a removed row's
    // identity is never handed out again.
    r.id = next_id_++;
    r.cell(kColumnIndex) = label;
    rows_.push_back(std::move(r));
    if (observer_) observer_->after_insert();
    return at;
}

text::Text RowStore::cell(int row, int column) const {
    if (!valid_row(row) || !valid_column(column)) return {};
    return this->row(row).cell(column);
}

void RowStore::set_cell(int row, int column, const text::Text& t) {
    if (!valid_row(row) || !valid_column(column)) return;
    Row& r = rows_[static_cast<std::size_t>(row)];
    r.cell(column) = t;
    // A status written as a text (the plain list's operations) is read once here.
    if (column == kColumnStatus) r.status = status_of(t);
    if (observer_) observer_->changed(row, column, column);
}

int RowStore::find_row(const text::Text& t, int column) const {
    if (!valid_column(column)) return -1;
    for (int i = 0; i < row_count(); ++i) {
        if (row(i).cell(column) == t) return i;
    }
    return -1;
}

void RowStore::delete_row(int row) {
    if (!valid_row(row)) return;
    if (observer_) observer_->before_remove(row);
    rows_.erase(rows_.begin() + row);
    if (observer_) observer_->after_remove();
}

void RowStore::clear() {
    if (observer_) observer_->before_reset();
    rows_.clear();
    if (observer_) observer_->after_reset();
}

std::pair<RowId, text::Text> RowStore::read_row(int row, int column) const {
    if (!valid_row(row)) return {0, {}};
    return {this->row(row).id, cell(row, column)};
}

int RowStore::find_id(RowId id, int hint_row) const {
    // Identity 0 belongs to no row, so it is never found.
    if (id == 0 || rows_.empty()) return -1;
    const int n = row_count();
    // The hint is clamped into range: with 5 rows, a hint of 9 starts at 4 and a hint of -2 starts
    // at 0. The upward walk comes first because deletions only move rows up; the second loop then
    // covers the rows below.
    const int start = hint_row < 0 ? 0 : (hint_row >= n ? n - 1 : hint_row);
    for (int i = start; i >= 0; --i) {
        if (row(i).id == id) return i;
    }
    for (int i = start + 1; i < n; ++i) {
        if (row(i).id == id) return i;
    }
    return -1;
}

std::pair<int, text::Text> RowStore::locate_row(RowId id, int hint_row, int column) const {
    const int at = find_id(id, hint_row);
    if (at < 0) return {-1, {}};
    return {at, cell(at, column)};
}

bool RowStore::set_result_of(RowId id, int hint_row, const RowResult& result) {
    const int at = find_id(id, hint_row);
    if (at < 0) return false;
    Row& r = rows_[static_cast<std::size_t>(at)];
    r.status = result.status;
    r.cell(kColumnStatus) = status_text(result.status);
    r.cell(kColumnLatestNumber) = result.latest_number;
    r.cell(kColumnLatestTitle) = result.latest_title;
    // Where the number came from (source, place, sheet row, sheet) is moved out before the details
    // are overwritten and put back afterwards, so a result never erases it.
    text::Text source = std::move(r.details.source);
    text::Utf8Text place = std::move(r.details.place);
    const int sheet_row = r.details.sheet_row;
    text::Utf8Text sheet = std::move(r.details.sheet);
    r.details = result.details;
    r.details.source = std::move(source);
    r.details.place = std::move(place);
    r.details.sheet_row = sheet_row;
    r.details.sheet = std::move(sheet);
    // One changed() call covers the status column through the latest title, the three columns
    // written above.
    if (observer_) observer_->changed(at, kColumnStatus, kColumnLatestTitle);
    return true;
}

void RowStore::set_source(int row, const RowSource& source) {
    if (!valid_row(row)) return;
    Row& r = rows_[static_cast<std::size_t>(row)];
    r.details.source = source.source;
    r.details.place = source.place;
    r.details.sheet_row = source.sheet_row;
    r.details.sheet = source.sheet;
    if (observer_) observer_->changed(row, kColumnNumber, kColumnNumber);
}

std::vector<std::pair<int, RowId>> RowStore::rows_with(int column, const text::Text& t) const {
    std::vector<std::pair<int, RowId>> out;
    if (!valid_column(column)) return out;
    for (int i = 0; i < row_count(); ++i) {
        if (row(i).cell(column) == t) out.emplace_back(i, row(i).id);
    }
    return out;
}

bool RowStore::delete_row_if(int row, int column, const text::Text& t) {
    // The row is deleted only when its cell still equals t, so a row that changed since the caller
    // read it is left alone.
    if (!valid_row(row) || !valid_column(column) || this->row(row).cell(column) != t) return false;
    delete_row(row);
    return true;
}

}  // namespace stdcheck
