// The batch list held in memory, for the command line and for tests: the row
// store behind a mutex.
#pragma once

#include <mutex>

#include "core/controls.h"
#include "core/row_store.h"

namespace core {

class MemoryList final : public BatchList {
  public:
    int row_count() override;
    int add_row(const Text& label) override;
    Text cell(int row, int column) override;
    void set_cell(int row, int column, const Text& t) override;
    int find_row(const Text& t, int column) override;
    void delete_row(int row) override;
    void clear() override;
    void ensure_visible(int) override {}
    RowId row_id(int row) override;
    std::pair<RowId, Text> read_row(int row, int column) override;
    std::pair<int, Text> locate_row(RowId id, int hint_row, int column) override;
    bool set_result_of(RowId id, int hint_row, const RowResult& result) override;
    bool delete_row_if(int row, int column, const Text& t) override;
    std::vector<std::pair<int, RowId>> rows_with(int column, const Text& t) override;
    std::vector<Row> snapshot() override;

  private:
    std::mutex mutex_;
    RowStore store_;
};

// An edit box in memory, for the command line and for tests.
class MemoryEditBox final : public EditBox {
  public:
    explicit MemoryEditBox(Text initial = {}) : text_(std::move(initial)) {}
    Text text() const override { return text_; }
    void set_text(const Text& t) override { text_ = t; }
    void append(const Text& t) override { text_ += t; }

  private:
    Text text_;
};

}  // namespace core
