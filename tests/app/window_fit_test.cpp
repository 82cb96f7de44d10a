// The window at any size the user gives it: the list and the report box take
// the room, the status bar stays at the bottom, and it is never smaller than
// its form.
#include <gtest/gtest.h>

#include <QStatusBar>

#include "app/form.h"
#include "app/main_window.h"

namespace {

struct SizeCase {
    const char* name;
    QSize asked;
    QSize got;
};

class WindowFit : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowFit, ListAndReportGrowAndTheStatusBarStaysAtTheBottom) {
    app::MainWindow window;
    window.show();
    const QSize written = window.size();
    const QSize list_before = window.超级列表框1->size();
    const QSize report_before = window.编辑框2->size();
    window.resize(GetParam().asked);
    ASSERT_EQ(window.size(), GetParam().got);
    const QSize grown(window.width() - written.width(), window.height() - written.height());
    EXPECT_EQ(window.超级列表框1->size(), list_before + grown);
    EXPECT_EQ(window.编辑框2->size(), report_before + grown);
    EXPECT_EQ(window.状态栏1->geometry().bottom(), window.height() - 1);
    EXPECT_EQ(window.状态栏1->width(), window.width());
    // Everything else keeps the place the form gives it.
    const app::FormControl& query = app::form_control("按钮1");
    EXPECT_EQ(window.按钮1->geometry(), QRect(query.x, query.y, query.width, query.height));
    window.选择夹1->setCurrentIndex(app::kBatchTab);
    EXPECT_TRUE(
        window.超级列表框1->parentWidget()->rect().contains(window.超级列表框1->geometry()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowFit,
                         ::testing::Values(SizeCase{"written", {920, 772}, {920, 772}},
                                           SizeCase{"larger", {1200, 900}, {1200, 900}},
                                           SizeCase{"wider_only", {1000, 772}, {1000, 772}},
                                           // Smaller than the form: held at the form's size.
                                           SizeCase{"smaller", {600, 400}, {920, 772}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
