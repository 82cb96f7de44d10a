// The batch list's contract, run over each list that implements it: a test
// binary includes this and instantiates `ListContract` with its own lists.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "handlers/controls.h"
#include "text/gbk.h"

namespace listcontract {

using stdcheck::BatchList;
using text::Text;

// One list under test: make builds it, serve_until runs its owner thread, and name labels the test
// instance through PrintTo.
struct ListFactory {
    const char* name;
    std::function<std::shared_ptr<BatchList>()> make;
    // Serves the list's owner thread until `done` holds; false on time-out.
    std::function<bool(const std::function<bool()>& done)> serve_until;
    friend void PrintTo(const ListFactory& f, std::ostream* os) { *os << f.name; }
};

class ListContract : public ::testing::TestWithParam<ListFactory> {
  protected:
    // A fresh list for each test, so no rows or identities carry over from one test to the next.
    void SetUp() override { list_ = GetParam().make(); }
    BatchList& list() { return *list_; }
    std::shared_ptr<BatchList> list_;
};

TEST_P(ListContract, AddGetSetFindDeleteClear) {
    BatchList& l = list();
    EXPECT_EQ(stdcheck::list_add_row(l, "1"), 0);
    EXPECT_EQ(stdcheck::list_add_row(l, "2"), 1);
    EXPECT_EQ(stdcheck::list_add_row(l, "3"), 2);
    EXPECT_EQ(stdcheck::list_add_row(l, "4"), 3);
    EXPECT_EQ(stdcheck::list_row_count(l), 4);
    // Row 0 only contains the text and row 1 has a trailing space, so whole-cell matching makes
    // find_row give 3.
    stdcheck::list_set_cell(l, 0, 2, GBK("未找到现行"));
    stdcheck::list_set_cell(l, 1, 2, GBK("现行") + " ");
    stdcheck::list_set_cell(l, 2, 2, GBK("有新标准"));
    stdcheck::list_set_cell(l, 3, 2, GBK("现行"));
    // There is no row 9 among four rows; the write is expected to be dropped without error.
    stdcheck::list_set_cell(l, 9, 2, "ignored");
    EXPECT_EQ(stdcheck::list_find_row(l, GBK("现行"), 2), 3);
    EXPECT_EQ(stdcheck::list_find_row(l, "absent", 2), -1);
    // Reads outside the rows or columns give empty text: row -1, row 4 (equal to the count) and
    // column 5.
    EXPECT_EQ(stdcheck::list_get_cell(l, -1, 1), "");
    EXPECT_EQ(stdcheck::list_get_cell(l, 4, 1), "");
    EXPECT_EQ(stdcheck::list_get_cell(l, 0, 5), "");
    const Text long_cell(100000, 'x');
    stdcheck::list_set_cell(l, 0, 4, long_cell);
    EXPECT_EQ(stdcheck::list_get_cell(l, 0, 4), long_cell);

    // Deleting row 2 moves the old row 3 up to index 2, with its column 0 text.
    stdcheck::list_delete_row(l, 2);
    EXPECT_EQ(stdcheck::list_row_count(l), 3);
    EXPECT_EQ(stdcheck::list_get_cell(l, 2, 0), "4");  // moved up, label kept
    stdcheck::list_clear(l);
    EXPECT_EQ(stdcheck::list_row_count(l), 0);
    EXPECT_EQ(stdcheck::list_add_row(l, "again"), 0);
}

TEST_P(ListContract, IdentityFollowsTheRowAndDeleteIfChecksFirst) {
    BatchList& l = list();
    for (const char* label : {"a", "b", "c"})
        stdcheck::list_add_row(l, label);
    // read_row gives the row's identity along with its column 0 text; later calls follow the
    // identity, not the index.
    const auto [id, label] = l.read_row(2, 0);
    EXPECT_EQ(label, "c");
    stdcheck::list_delete_row(l, 0);
    EXPECT_EQ(l.locate_row(id, 2, 0), std::make_pair(1, Text("c")));  // found where it moved
    stdcheck::RowResult result{stdcheck::Status::kUnknown, "n", "t", {}};
    result.details.http_status = 503;
    result.details.reason = "why";
    // set_result_of writes by identity at the row's current index 1, putting the status in column
    // 2 and the text in column 4.
    EXPECT_TRUE(l.set_result_of(id, 2, result));
    EXPECT_EQ(stdcheck::list_get_cell(l, 1, 2), stdcheck::status_unknown());
    EXPECT_EQ(stdcheck::list_get_cell(l, 1, 4), "t");
    EXPECT_EQ(l.rows_with(2, stdcheck::status_unknown()),
              (std::vector<std::pair<int, stdcheck::RowId>>{{1, id}}));
    const std::vector<stdcheck::Row> rows = l.snapshot();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].details.http_status, 503);
    EXPECT_EQ(rows[1].details.reason, "why");
    EXPECT_EQ(rows[0].cell(0), "b");
    // delete_row_if deletes only when column 2 holds the given status: row 0 has none, and row 1
    // shows unknown.
    EXPECT_FALSE(l.delete_row_if(0, 2, stdcheck::status_unknown()));
    EXPECT_TRUE(l.delete_row_if(1, 2, stdcheck::status_unknown()));
    EXPECT_EQ(stdcheck::list_row_count(l), 1);
    stdcheck::list_clear(l);
    EXPECT_FALSE(l.set_result_of(id, 0, result));
    EXPECT_EQ(l.locate_row(id, 0, 0).first, -1);
    // Identities are never reused, so a cleared and refilled list cannot
    // take a write meant for a row that is gone.
    stdcheck::list_add_row(l, "new");
    EXPECT_FALSE(l.set_result_of(id, 0, result));
    EXPECT_EQ(stdcheck::list_get_cell(l, 0, 2), "");
}

TEST_P(ListContract, FromWorkerThreads) {
    BatchList& l = list();
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&l, &done, t] {
            for (int i = 0; i < 50; ++i) {
                const int row =
                    stdcheck::list_add_row(l, std::to_string(t) + ":" + std::to_string(i));
                stdcheck::list_set_cell(l, row, 1, "v");
            }
            ++done;
        });
    }
    // Serving comes before join, so a list whose calls wait on its owner thread lets the workers
    // finish; 4 threads × 50 rows give 200.
    EXPECT_TRUE(GetParam().serve_until([&] { return done == 4; }));
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(stdcheck::list_row_count(l), 200);
    // No row has an empty column 1, so each set_cell reached the row that its own add_row
    // returned.
    EXPECT_EQ(stdcheck::list_find_row(l, "", 1), -1);
}

}  // namespace listcontract
