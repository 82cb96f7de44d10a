// The window at any size the user or the screen gives it: at the written size
// the form's places, beyond it the list and the report box take the room,
// below it every control stays on its page and clear of the others, the list
// scrolls, and the status bar stays at the bottom.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include "app/form.h"
#include "app/list_model.h"
#include "app/main_window.h"

namespace {

QWidget* control(app::MainWindow& window, const app::FormControl& c) {
    return window.findChild<QWidget*>(
        QString::fromUtf8(c.name.data(), static_cast<int>(c.name.size())));
}

struct SizeCase {
    const char* name;
    QSize asked;
    QSize got;
};

class WindowFit : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowFit, EveryControlStaysOnItsPageAndClearOfTheOthers) {
    app::MainWindow window;
    window.show();
    const QSize written = window.size();
    const QSize report_before = window.编辑框2->size();
    window.resize(GetParam().asked);
    ASSERT_EQ(window.size(), GetParam().got);
    EXPECT_EQ(window.状态栏1->geometry().bottom(), window.height() - 1);
    EXPECT_EQ(window.状态栏1->width(), window.width());
    // Room beyond the written size goes to the report box.
    const QSize grown(window.width() - written.width(), window.height() - written.height());
    if (grown.width() >= 0 && grown.height() >= 0) {
        EXPECT_EQ(window.编辑框2->size(), report_before + grown);
    }

    for (int tab : {app::kQueryTab, app::kBatchTab}) {
        window.选择夹1->setCurrentIndex(tab);
        QWidget* page = window.选择夹1->widget(tab);
        for (const app::FormControl& c : app::kForm) {
            if (c.tab != tab) continue;
            SCOPED_TRACE(std::string(c.name));
            QWidget* w = control(window, c);
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(page->rect().contains(w->geometry()))
                << "leaves its page " << page->width() << "x" << page->height();
            // Where there is room, the form's own place.
            if (c.kind != app::ControlKind::kList && c.kind != app::ControlKind::kMultiLineEdit &&
                window.size() == written) {
                EXPECT_EQ(w->geometry(), QRect(c.x, c.y, c.width, c.height));
            }
            for (const app::FormControl& other : app::kForm) {
                if (other.name == c.name || other.tab != tab) continue;
                if (c.kind == app::ControlKind::kLabel && other.kind == app::ControlKind::kLabel)
                    continue;  // the form's hints overlap one another as written
                EXPECT_FALSE(w->geometry().intersects(control(window, other)->geometry()))
                    << "overlaps " << other.name;
            }
        }
    }
    // The list is below every other control of its page.
    for (const app::FormControl& c : app::kForm) {
        if (c.tab == app::kBatchTab && c.kind != app::ControlKind::kList) {
            EXPECT_LE(control(window, c)->geometry().bottom(), window.超级列表框1->y()) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowFit,
                         ::testing::Values(SizeCase{"written", {920, 772}, {920, 772}},
                                           SizeCase{"larger", {1200, 900}, {1200, 900}},
                                           SizeCase{"wider_only", {1000, 772}, {1000, 772}},
                                           SizeCase{"laptop", {1366 - 60, 768 - 60}, {1306, 708}},
                                           SizeCase{"small_screen", {800, 600}, {800, 600}},
                                           SizeCase{"narrow", {700, 500}, {700, 500}},
                                           SizeCase{"least", {640, 440}, {640, 440}},
                                           // Below the least size: held there.
                                           SizeCase{"smaller", {500, 300}, {640, 440}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window opens at its written size where the screen has room, else at
// the room the screen has, moved as far as it takes to lie within it.
TEST(WindowFitToScreen, WrittenSizeWhereThereIsRoomElseTheRoomThereIs) {
    const struct {
        const char* name;
        QRect available;
        QRect got;
    } cases[] = {
        {"room", {0, 0, 1920, 1080}, {50, 50, 920, 772}},
        {"1366x768 with a top panel", {0, 27, 1366, 741}, {50, 27, 920, 741}},
        {"800x600", {0, 0, 800, 600}, {0, 0, 800, 600}},
        {"a second screen to the right", {1920, 0, 1280, 1024}, {1920, 50, 920, 772}},
        {"smaller than the least size", {0, 0, 600, 400}, {0, 0, 640, 440}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app::MainWindow window;
        window.fit_to_screen(c.available);
        EXPECT_EQ(window.geometry(), c.got);
    }
}

// The last column shown takes the list's width beyond the others; in a narrow
// window it keeps its own width and the list scrolls sideways.
TEST(WindowFitColumns, TheLastColumnStretchesAndANarrowListScrolls) {
    app::MainWindow window;
    window.show();
    window.选择夹1->setCurrentIndex(app::kBatchTab);
    QTableView* list = window.超级列表框1;
    const int title = app::kPlaceColumn - 1;
    auto columns_width = [list] {
        int width = 0;
        for (int c = 0; c <= app::kPlaceColumn; ++c) {
            if (!list->isColumnHidden(c)) width += list->columnWidth(c);
        }
        return width;
    };
    auto spans_width = [&] { return columns_width() == list->viewport()->width(); };
    window.resize(1300, 800);
    EXPECT_TRUE(spans_width()) << columns_width() << " in " << list->viewport()->width();
    EXPECT_GT(list->columnWidth(title), app::column_width(title));

    window.resize(800, 600);
    EXPECT_EQ(list->columnWidth(title), app::column_width(title));
    EXPECT_GT(columns_width(), list->viewport()->width());
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);

    // With the place column shown, it is the last: the title goes back to its width.
    window.resize(1300, 800);
    list->setColumnHidden(app::kPlaceColumn, false);
    window.resize(1310, 800);
    EXPECT_EQ(list->columnWidth(title), app::column_width(title));
    EXPECT_GT(list->columnWidth(app::kPlaceColumn), app::column_width(app::kPlaceColumn));
    EXPECT_TRUE(spans_width());
}

}  // namespace
