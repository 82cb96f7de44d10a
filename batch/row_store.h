// The batch list's rows: five GBK cells and an identity per row, with every
// operation the list offers. Not synchronized: the window's model and the
// in-memory list each guard it in their own way, and an observer hears of
// each change (the window's model turns them into Qt's model signals).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "batch/columns.h"
#include "batch/lookup_failure.h"
#include "batch/statuses.h"
#include "text/text.h"
#include "text/utf8_text.h"

namespace stdcheck {

using RowId = std::uint64_t;  // fixed from a row's adding to its removal, never reused; 0: no row

// What a batch learned about a row beyond its five columns: GBK texts, but
// for the place, UTF-8 by its type.
struct RowDetails {
    int http_status = 0;        // of the answer that classified the row; 0: no answer
    text::Text publish_date;    // the current edition's publication date
    text::Text publisher;       // the current edition's issuing department
    text::Text url;             // the search URL of the row's lookup
    int requests = 0;           // requests the row's lookup took (0: an earlier row's page)
    text::Text edition_status;  // 本版状态: the typed edition's own status on the page, or ""
    text::Text reason;          // why the row reads 未知 (说明); "" for the other statuses
    LookupFailure failure;      // why the lookup brought no answer; kNone when it did
    // Where the number came from: the whole line or cell (原文) and its place
    // ("第12行", "外来文件清单!C7"); empty when typed or pasted.
    text::Text source;
    text::Utf8Text place;
    int sheet_row = 0;          // the row or record of the table it came from; 0: none
    text::Utf8Text sheet;       // the workbook sheet of sheet_row; "" for other lists
    std::int64_t asked_at = 0;  // when the site gave the answer (Unix seconds); 0: no answer
    bool from_store = false;    // the answer came from the local store, not the site now
    // The check of the same number before this run, and what changed since.
    Status previous_status = Status::kNone;
    text::Text previous_latest;
    std::int64_t previous_checked_at = 0;  // 0: never checked before
    text::Text change_note;                // GBK; "" when nothing changed

    // What the site says beyond the status, GBK as the site writes it.
    text::Text site_status;     // the typed edition's status word on the site (现行, 作废 ...)
    text::Text implement_date;  // 实施日期 of the edition in columns 3-4
    // The revision of the edition in force the site names ("2018年版"), "" for none.
    text::Text revision;
    // A newer edition listed as 即将实施, and the day it comes into force.
    text::Text upcoming_number;
    text::Text upcoming_date;
    // The replacements followed from the typed edition to the one in force,
    // first the typed edition ("GBJ 16-87", "GB 50016-2006", "GB 50016-2014");
    // empty when none was followed.
    std::vector<text::Text> replaced_by;
    // A partial replacement the site tells ("自…起部分…被X代替"), as written.
    text::Text partial_replacement;
};

// Where a row's number came from: the line or cell and its place.
struct RowSource {
    text::Text source;
    text::Utf8Text place;
    int sheet_row = 0;     // the table's row or record; 0: none
    text::Utf8Text sheet;  // the workbook sheet; "" for other lists
};

struct Row {
    RowId id = 0;
    std::array<text::Text, kColumnCount> cells;
    // The status the batch gave the row; column 2 shows its text.
    Status status = Status::kNone;
    RowDetails details;

    const text::Text& cell(int column) const { return cells[static_cast<std::size_t>(column)]; }
    text::Text& cell(int column) { return cells[static_cast<std::size_t>(column)]; }
};

// Told before and after each change, so a view can follow.
class RowObserver {
  public:
    virtual ~RowObserver() = default;
    virtual void before_insert(int row) = 0;
    virtual void after_insert() = 0;
    virtual void before_remove(int row) = 0;
    virtual void after_remove() = 0;
    virtual void before_reset() = 0;
    virtual void after_reset() = 0;
    virtual void changed(int row, int first_column, int last_column) = 0;
};

// What a batch writes into a row: columns 2 to 4 and the details.
struct RowResult {
    Status status = Status::kNone;
    text::Text latest_number;
    text::Text latest_title;
    RowDetails details;
};

class RowStore {
  public:
    explicit RowStore(RowObserver* observer = nullptr) : observer_(observer) {}

    int row_count() const { return static_cast<int>(rows_.size()); }
    bool valid_row(int row) const { return row >= 0 && row < row_count(); }
    const Row& row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    const std::deque<Row>& rows() const { return rows_; }

    // The new row's index.
    int add_row(const text::Text& label);
    // "" for a row or column that does not exist.
    text::Text cell(int row, int column) const;
    // A row or column that does not exist is left alone.
    void set_cell(int row, int column, const text::Text& t);
    // The first row whose cell in `column` equals `t` byte for byte, or -1.
    int find_row(const text::Text& t, int column) const;
    void delete_row(int row);
    void clear();

    RowId row_id(int row) const { return valid_row(row) ? this->row(row).id : 0; }
    // A row's identity and one cell, read together.
    std::pair<RowId, text::Text> read_row(int row, int column) const;
    // Where the row with that identity stands now, looked for first at
    // `hint_row` and above (rows only move up), then below; -1 when gone.
    int find_id(RowId id, int hint_row) const;
    // Where the row with that identity stands now and its cell in `column`;
    // index -1 and "" when it is gone.
    std::pair<int, text::Text> locate_row(RowId id, int hint_row, int column) const;
    // Where the row's number came from; a row that does not exist is left alone.
    void set_source(int row, const RowSource& source);
    // Writes a batch's result into the row with that identity, wherever it
    // stands, keeping where its number came from; false when it is gone.
    bool set_result_of(RowId id, int hint_row, const RowResult& result);
    // Every row whose cell in `column` equals `t`: its index and identity.
    std::vector<std::pair<int, RowId>> rows_with(int column, const text::Text& t) const;
    // Removes the row when its cell in `column` equals `t`; false otherwise.
    bool delete_row_if(int row, int column, const text::Text& t);

  private:
    RowObserver* observer_;
    std::deque<Row> rows_;
    RowId next_id_ = 1;
};

}  // namespace stdcheck
