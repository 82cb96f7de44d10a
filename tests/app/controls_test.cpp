// The control operations' contracts, on the window thread and from workers.
#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <thread>

#include <unistd.h>

#include <QTimer>
#include "app/main_window.h"
#include "app/qt_event_pump.h"
#include "pool/worker_pool.h"
#include "tests/app/gui_support.h"
#include "tests/support/list_contract.h"
#include "text/gbk.h"

using namespace app;
using namespace stdcheck;

namespace {

using listcontract::ListContract;
using listcontract::ListFactory;

// The window's list under the shared contract: operations from workers are
// carried out on the window thread, which the test serves meanwhile.
INSTANTIATE_TEST_SUITE_P(
    Window, ListContract,
    ::testing::Values(ListFactory{
        "window",
        [] {
            // The window goes with the list: the
            // list holds the only other reference.
            auto* window = new MainWindow;
            // The deleter ignores the list pointer and deletes the whole window. The list is
            // therefore released with its owner and never deleted on its own.
            return std::shared_ptr<stdcheck::BatchList>(
                window->list.get(), [window](stdcheck::BatchList*) { delete window; });
        },
        [](const std::function<bool()>& done) { return guitest::serve_until(done); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowList, DetachedListReadsEmptyAndIgnoresWritesFromAnyThread) {
    MainWindow window;
    list_add_row(*window.list, "1");
    window.list->detach();
    EXPECT_EQ(list_row_count(*window.list), 0);
    std::atomic<bool> done{false};
    Text read = "unset";
    int added = 0;
    std::thread worker([&] {
        read = list_get_cell(*window.list, 0, 0);
        added = list_add_row(*window.list, "2");
        done = true;
    });
    // The thread is joined only after serve_until reports done, so the worker's read and add have
    // both finished by then.
    EXPECT_TRUE(guitest::serve_until([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(read, "");
    // A write to a detached list returns -1 from any thread and leaves the model's row count at 1.
    EXPECT_EQ(added, -1);
    EXPECT_EQ(window.list_model->rowCount(), 1);
}

TEST(EditBoxes, AppendLandsAtTheEndWhateverTheCaret) {
    MainWindow window;
    set_control_text(window.edit2, "\r\n");
    // The caret is moved to the start, and later the first character is selected. Each append must
    // still go to the end without replacing the selection.
    window.编辑框2->moveCursor(QTextCursor::Start);
    append_edit_text(window.edit2, "a\r\n");
    QTextCursor selection = window.编辑框2->textCursor();
    selection.setPosition(0);
    selection.setPosition(1, QTextCursor::KeepAnchor);
    window.编辑框2->setTextCursor(selection);
    append_edit_text(window.edit2, GBK("标准"));
    EXPECT_EQ(get_control_text(window.edit2), "\r\na\r\n" + GBK("标准"));
    // After the appends the edit box has no undo history.
    EXPECT_FALSE(window.编辑框2->document()->isUndoAvailable());
    set_control_text(window.edit1, GBK("GB/T 50001－2010"));
    EXPECT_EQ(get_control_text(window.edit1), GBK("GB/T 50001－2010"));
}

TEST(ListHitTest, RowUnderThePointOrMinusOne) {
    MainWindow window;
    // The list's tab is selected and the window shown so the rows have real geometry.
    window.选择夹1->setCurrentIndex(1);
    window.show();
    for (int i = 0; i < 3; ++i)
        list_add_row(*window.list, std::to_string(i + 1));
    list_set_cell(*window.list, 1, 3, "GB 1-2020");
    const int row_height = window.超级列表框1->rowHeight(0);
    const int x = window.超级列表框1->columnViewportPosition(3) + 10;
    // row_height * 1.5 is the middle of row 1, and x sits 10 pixels into column 3, giving (1, 3).
    EXPECT_EQ(window.hit_test(x, row_height + row_height / 2), std::make_pair(1, 3));
    // row_height * 3 + 40 lies below the three rows, so no row is hit.
    EXPECT_EQ(window.hit_test(x, row_height * 3 + 40).first, -1);

    std::vector<std::pair<int, int>> clicks;
    window.on_list_double_click = [&](int px, int py) { clicks.emplace_back(px, py); };
    // The double-click below the rows is still passed to the callback exactly once, and its point
    // hits no row.
    QTest::mouseDClick(window.超级列表框1->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                       QPoint(x, row_height * 3 + 40));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(window.hit_test(clicks[0].first, clicks[0].second).first, -1);
}

TEST(DelayWithEvents, ASteadyStreamOfEventsDoesNotHoldItUp) {
    QTimer stream;
    int fired = 0;
    QObject::connect(&stream, &QTimer::timeout, [&] { ++fired; });
    // The timer is pumped once before timing starts so the stream is already running.
    stream.start(0);  // an event on every pass of the loop
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    pool::WorkerPool pool(std::make_shared<app::QtEventPump>());
    pool.delay_with_events(1);
    pool.delay_with_events(2000);
    // Both delays together must return within 500 ms while the stream keeps firing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_GT(fired, 0);
}

}  // namespace
