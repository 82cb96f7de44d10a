// Start-up and shutdown: the lock's life, a close while a handler waits in the
// pool, and a start with no display.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <thread>

#include "app/main_window.h"
#include "app/startup.h"
#include "batch/list_lock.h"
#include "lookup/search.h"
#include "pool/worker_pool.h"
#include "tests/support/run_program.h"

using namespace app;
using namespace stdcheck;

namespace {

TEST(Lifecycle, CloseRightAfterStartCreatesAndDeletesTheLockOnce) {
    const int created = list_lock_creations();
    const int deleted = list_lock_deletions();
    auto window = start_program();
    EXPECT_EQ(list_lock_creations(), created + 1);
    QTimer::singleShot(0, window.get(), &QWidget::close);
    QCoreApplication::exec();
    EXPECT_EQ(list_lock_deletions(), deleted + 1);
    finish_program(std::move(window));
    EXPECT_EQ(list_lock_deletions(), deleted + 1);
}

TEST(Lifecycle, CloseDuringARunEndsAfterTheHandlerReturns) {
    auto window = start_program();
    std::vector<std::string> order;
    std::atomic<bool> hold{true};
    std::atomic<int> after_delete_entered{-1};
    // This test's own handler in place of the batch check.
    QObject::disconnect(window->按钮3, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(window->按钮3, &QPushButton::clicked, [&] {
        order.push_back("handler start");
        window->runtime->pool().start(
            [&](std::int32_t index) {
                ListLockGuard guard;  // tasks hold list_lock as a batch does
                while (hold)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                list_set_cell(*window->list, index - 1, 2, "late");  // the list is gone by now
                if (index == 1) after_delete_entered = enter_list_lock() ? 1 : 0;
                window->runtime->pool().task_done();
            },
            1, 3);
        order.push_back("handler end");
    });
    for (int row = 0; row < 3; ++row)
        list_add_row(*window->list, std::to_string(row + 1));
    QTimer::singleShot(0, window->按钮3, &QPushButton::click);
    QTimer::singleShot(50, window.get(), [&] {
        order.push_back("close");
        window->close();
        order.push_back("closed");
        hold = false;
    });
    QCoreApplication::exec();
    order.push_back("loop ended");
    EXPECT_EQ(order, (std::vector<std::string>{"handler start", "close", "closed", "handler end",
                                               "loop ended"}));
    EXPECT_EQ(after_delete_entered, 0);  // a deleted lock is not entered
    // The tasks' writes after the close went nowhere: the list was detached.
    ASSERT_EQ(window->list_model->rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(window->list_model->store().cell(row, kColumnStatus), "") << row;
    finish_program(std::move(window));
}

struct DisplayCase {
    const char* name;
    std::map<std::string, std::optional<std::string>> env;
    const char* reason;  // nullptr: whatever Qt reports
    friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }
};

class NoDisplay : public ::testing::TestWithParam<DisplayCase> {};

// The program itself, started where no window can be shown: one line, exit code 1.
TEST_P(NoDisplay, OneLineAndExitCodeOne) {
    testsupport::RunOptions options;
    options.env = GetParam().env;
    const testsupport::Outcome o = testsupport::run_program(STDCHECK_BINARY, {}, options);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "");
    const std::string prefix = "stdcheck: 无法打开窗口：";
    const std::string suffix = "；stdcheck query 和 stdcheck batch 不用窗口也能运行\n";
    if (GetParam().reason != nullptr) {
        EXPECT_EQ(o.err, prefix + GetParam().reason + suffix);
    } else {
        EXPECT_EQ(o.err.rfind(prefix, 0), 0u) << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
        EXPECT_NE(o.err.find(suffix), std::string::npos) << o.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoDisplay,
    ::testing::Values(DisplayCase{"display_not_set",
                                  {{"DISPLAY", std::nullopt},
                                   {"WAYLAND_DISPLAY", std::nullopt},
                                   {"QT_QPA_PLATFORM", std::nullopt}},
                                  "没有显示器（未设置 DISPLAY）"},
                      // A display that is set but cannot be reached: Qt gives up on its
                      // platform plugin, which would otherwise abort the process.
                      DisplayCase{"display_unreachable",
                                  {{"DISPLAY", ":79"},
                                   {"WAYLAND_DISPLAY", std::nullopt},
                                   {"QT_QPA_PLATFORM", "xcb"}},
                                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
