// The batch list as every thread sees it: one row store, reached through its
// owner, which decides where each operation runs (in memory: under a mutex;
// in the window: on the window thread). Every operation is one step.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "batch/row_store.h"
#include "text/text.h"

namespace stdcheck {

using text::Text;

// Where the row store lives and how it is reached.
class RowStoreOwner {
  public:
    virtual ~RowStoreOwner() = default;
    // Runs `f` with the store, one call at a time; with nullptr once the store
    // is gone (the window closed), so reads give "" and writes do nothing.
    virtual void with_store(const std::function<void(RowStore*)>& f) = 0;
    // Brings the row into view where there is a view.
    virtual void ensure_visible(int /*row*/) {}
};

class BatchList {
  public:
    explicit BatchList(std::unique_ptr<RowStoreOwner> owner) : owner_(std::move(owner)) {}
    virtual ~BatchList() = default;
    BatchList(const BatchList&) = delete;
    BatchList& operator=(const BatchList&) = delete;

    int row_count();
    int add_row(const Text& label);
    Text cell(int row, int column);
    // Where the row's number came from (RowDetails::place); "" for none.
    text::Utf8Text place(int row);
    // The same for the row with that identity, wherever it now stands (looked
    // for first at `hint_row`); "" once it is gone.
    text::Utf8Text place_of(RowId id, int hint_row);
    void set_cell(int row, int column, const Text& t);
    int find_row(const Text& t, int column);
    void delete_row(int row);
    void clear();
    void ensure_visible(int row) { owner_->ensure_visible(row); }

    // Reads a row's identity and one cell in one step.
    std::pair<RowId, Text> read_row(int row, int column);
    // Where the row with that identity now stands (looked for first at
    // `hint_row`) and its cell in `column`; -1 and "" when it is gone.
    std::pair<int, Text> locate_row(RowId id, int hint_row, int column);
    // Writes a batch's result into the row with that identity, wherever it now
    // stands; false when it is gone.
    bool set_result_of(RowId id, int hint_row, const RowResult& result);
    // Removes the row when its cell in `column` equals `t`, in one step.
    bool delete_row_if(int row, int column, const Text& t);
    // Every row whose cell in `column` equals `t`: index and identity, in one step.
    std::vector<std::pair<int, RowId>> rows_with(int column, const Text& t);
    // A copy of every row, details included, in one step.
    std::vector<Row> snapshot();
    // Where the row's number came from.
    void set_source(int row, const RowSource& source);

  protected:
    RowStoreOwner& owner() { return *owner_; }

  private:
    // `f(store)`'s result, or `fallback` once the store is gone.
    template <typename R, typename F>
    R on_store(R fallback, F f);

    std::unique_ptr<RowStoreOwner> owner_;
};

// The list held in memory, for the command line and for tests.
class MemoryList final : public BatchList {
  public:
    MemoryList();
};

}  // namespace stdcheck
