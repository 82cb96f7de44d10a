// The window as built from its form: each control where the form puts it, and
// the layout faults the form's pixel places could hide (controls that cover
// one another or leave their page, captions cut off).
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTabBar>

#include "app/form.h"
#include "app/main_window.h"
#include "app/qt_text.h"

using app::FormControl;
using app::MainWindow;

namespace {

// One shown MainWindow is built for the whole suite, so every parameter case reads and changes the
// same widgets, and each test must put the tab back where it found it.
class Form : public ::testing::TestWithParam<FormControl> {
  protected:
    static void SetUpTestSuite() {
        window = new MainWindow;
        window->show();
    }
    static void TearDownTestSuite() { delete window; }
    // Looks the control up by the form's name as its object name; a name no widget carries gives
    // nullptr, which each test checks with ASSERT_NE before any other use.
    static QWidget* control(const FormControl& c) {
        return window->findChild<QWidget*>(
            QString::fromUtf8(c.name.data(), static_cast<int>(c.name.size())));
    }
    static MainWindow* window;
};
MainWindow* Form::window = nullptr;

// Maps a form kind to the Qt class expected to stand for it; a value outside the switch yields an
// empty name, which no widget class matches.
const char* qt_class(app::ControlKind kind) {
    switch (kind) {
        case app::ControlKind::kLabel:
            return "QLabel";
        case app::ControlKind::kLineEdit:
            return "QLineEdit";
        case app::ControlKind::kMultiLineEdit:
            return "QPlainTextEdit";
        case app::ControlKind::kButton:
            return "QPushButton";
        case app::ControlKind::kList:
            return "QTableView";
    }
    return "";
}

// A widget of any other class, such as the list's QTableView, reports empty text, so its form
// entry must carry empty text to pass.
QString shown_text(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    return {};
}

TEST_P(Form, ControlHasItsKindPlaceTextAndTab) {
    const FormControl& c = GetParam();
    QWidget* w = control(c);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->metaObject()->className(), qt_class(c.kind));
    // The control's parent must be the page of the tab the form assigns it to.
    EXPECT_EQ(w->parentWidget(), window->选择夹1->widget(c.tab));
    const QRect form(c.x, c.y, c.width, c.height);
    if (c.kind == app::ControlKind::kList) {
        // The list gives up height only to stay whole below a taller tab bar.
        EXPECT_EQ(w->geometry().topLeft(), form.topLeft());
        EXPECT_EQ(w->width(), form.width());
        EXPECT_LE(w->height(), form.height());
        // For a form height of 300 the list passes at any height from 260 through 300.
        EXPECT_GE(w->height(), form.height() - 40);
    } else {
        EXPECT_EQ(w->geometry(), form);
    }
    QString text = QString::fromUtf8(c.text.data(), static_cast<int>(c.text.size()));
    // Multi-line form text uses CRLF while the widget holds LF, so the expected text is converted
    // in place before comparing.
    EXPECT_EQ(shown_text(w), text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    window->选择夹1->setCurrentIndex(c.tab);
    EXPECT_TRUE(w->isVisible());
    // With two tabs, 1 - tab switches to the other page: tab 0 goes to 1 and tab 1 goes to 0.
    window->选择夹1->setCurrentIndex(1 - c.tab);
    EXPECT_FALSE(w->isVisible());
    // Restores the first tab so the next case on the shared window starts from the same state.
    window->选择夹1->setCurrentIndex(0);
}

TEST_P(Form, ControlStaysOnItsPageAndClearOfTheControlsUsersClick) {
    const FormControl& c = GetParam();
    QWidget* w = control(c);
    ASSERT_NE(w, nullptr);
    window->选择夹1->setCurrentIndex(c.tab);  // a page is laid out once it is shown
    EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << "leaves its page";
    // Labels of the form may overlap one another; nothing may lie over a
    // control the user clicks or types into.
    auto clickable = [](app::ControlKind k) { return k != app::ControlKind::kLabel; };
    for (const FormControl& other : app::kForm) {
        // Skips the control itself and any control on the other page, where overlap cannot be
        // seen.
        if (other.name == c.name || other.tab != c.tab) continue;
        // Only pairs in which both are labels are let through; a label over a button still fails.
        if (!clickable(c.kind) && !clickable(other.kind)) continue;
        EXPECT_FALSE(w->geometry().intersects(control(other)->geometry()))
            << "overlaps " << other.name;
    }
    if (c.kind == app::ControlKind::kButton) {
        auto* b = static_cast<QPushButton*>(w);
        // The caption must leave at least 4 pixels: a caption 60 pixels wide needs a button at
        // least 64 wide.
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 4)
            << "caption cut off";
    }
    window->选择夹1->setCurrentIndex(0);
}

// Test names take ASCII only: 编辑框2 is edit2.
std::string ascii_name(const ::testing::TestParamInfo<FormControl>& info) {
    const std::string name(info.param.name);
    struct Word {
        const char* chinese;
        const char* ascii;
    };
    for (const Word w : {Word{"超级列表框", "list"}, Word{"编辑框", "edit"}, Word{"标签", "label"},
                         Word{"按钮", "button"}}) {
        const std::string prefix = w.chinese;
        // rfind from position 0 tests for a prefix, so "编辑框2" becomes "edit" plus "2"; the longer
        // list prefix is tried first, and a name matching none falls back to its index, such as
        // "control7".
        if (name.rfind(prefix, 0) == 0) return w.ascii + name.substr(prefix.size());
    }
    return "control" + std::to_string(info.index);
}

// One test case is made for each entry of kForm, named by ascii_name.
INSTANTIATE_TEST_SUITE_P(Controls, Form, ::testing::ValuesIn(app::kForm), ascii_name);

TEST(FormWindow, TitleTabsAndPlace) {
    // A fresh, unshown window of its own, apart from the suite's shared one.
    MainWindow window;
    EXPECT_EQ(window.windowTitle(),
              QString::fromUtf8("岚石谱（出现大量未知结果，换网或者等一会）--松涛社 kz4821"));
    EXPECT_EQ(window.pos(), QPoint(50, 50));
    EXPECT_EQ(window.选择夹1->objectName(), QString::fromUtf8("选择夹1"));
    EXPECT_EQ(window.选择夹1->geometry(), QRect(3, 6, 917, 744));
    ASSERT_EQ(window.选择夹1->count(), 2);
    EXPECT_EQ(window.选择夹1->tabText(0), QString::fromUtf8("查询"));
    EXPECT_EQ(window.选择夹1->tabText(1), QString::fromUtf8("批量查询"));
    EXPECT_EQ(window.选择夹1->currentIndex(), 0);
    EXPECT_TRUE(window.rect().contains(window.选择夹1->geometry()));
}

TEST(FormWindow, ListColumnsAndSettings) {
    MainWindow window;
    QTableView* list = window.超级列表框1;
    const char* titles[] = {"序号", "待查标准编号", "是否现行", "最新标准编号", "最新标准名称"};
    const int widths[] = {40, 200, 80, 200, 400};
    // The list's five, and where each row came from, hidden until asked for.
    ASSERT_EQ(list->model()->columnCount(), 6);
    EXPECT_TRUE(list->isColumnHidden(5));
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(),
                  QString::fromUtf8(titles[c]));
        EXPECT_EQ(list->columnWidth(c), widths[c]);
        const auto align = list->model()
                               ->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole)
                               .value<Qt::Alignment>();
        // Masking drops vertical flags: column 0 is left-aligned and the other four are centred
        // horizontally.
        EXPECT_EQ(align & Qt::AlignHorizontal_Mask, c == 0 ? Qt::AlignLeft : Qt::AlignHCenter) << c;
    }
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(list->isSortingEnabled());
    // The list cannot be edited in place by any trigger.
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(list->showGrid());
    EXPECT_FALSE(list->horizontalHeader()->isHidden());
    auto* edit2 = window.编辑框2;
    EXPECT_EQ(edit2->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(edit2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(edit2->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

}  // namespace
