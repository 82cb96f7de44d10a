// The window on a real X screen (Xvfb) of the size the test is run at, as
// the program opens it: fitted to the screen, a checked list on 批量查询.
// Every button is inside the window, the window inside the screen, and no
// other widget lies over a button; each tab is saved as a screenshot in the
// folder given on the command line.
//
// app_screen_tests OUTDIR LIST [gtest options]
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/confirm.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "http/request_object.h"
#include "pool/worker_pool.h"
#include "tests/app/gui_support.h"
#include "tools/search_site/search_site.h"

namespace {

QString output_folder;
QString list_file;

class OnScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = app::start_program(site_.host());
        const QRect available = window_->screen()->availableGeometry();
        window_->fit_to_screen(available);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override {
        guitest::serve_until([this] { return window_->runtime->pool().running_count == 0; });
        window_->close();
        app::finish_program(std::move(window_));
    }

    // The buttons shown on the current tab and the status bar, each inside the
    // window and the first widget found at its centre (the tab bar's and the
    // list's own corner buttons are the toolkit's).
    void every_button_reachable() {
        QApplication::processEvents();
        const QRect screen = window_->screen()->geometry();
        EXPECT_TRUE(screen.contains(window_->frameGeometry()))
            << "window " << window_->frameGeometry().width() << "x"
            << window_->frameGeometry().height();
        int buttons = 0;
        for (QAbstractButton* b : window_->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->parentWidget() == nullptr ||
                b->parentWidget()->inherits("QTabBar") || b->parentWidget()->inherits("QTableView"))
                continue;
            ++buttons;
            SCOPED_TRACE(b->objectName().toStdString());
            const QRect in_window(b->mapTo(window_.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(window_->rect().contains(in_window));
            QWidget* at = window_->childAt(in_window.center());
            EXPECT_TRUE(at == b || b->isAncestorOf(at))
                << "covered by " << (at ? at->metaObject()->className() : "nothing");
        }
        EXPECT_GT(buttons, 0);
        // The list ends above the status bar.
        if (window_->超级列表框1->isVisible()) {
            const QRect list(window_->超级列表框1->mapTo(window_.get(), QPoint(0, 0)),
                             window_->超级列表框1->size());
            EXPECT_LE(list.bottom(), window_->状态栏1->geometry().top());
        }
    }

    void save(const char* name) {
        const QString path = QDir(output_folder).filePath(QString::fromLatin1(name));
        ASSERT_TRUE(window_->grab().save(path)) << path.toStdString();
        std::printf("screenshot: %s\n", QDir(path).absolutePath().toLocal8Bit().constData());
    }

    search_site::SearchSite site_;
    std::unique_ptr<app::MainWindow> window_;
};

TEST_F(OnScreen, TheWindowFitsTheScreenAndEveryButtonIsReachable) {
    const QSize written(920, 772);
    const QRect available = window_->screen()->availableGeometry();
    const QSize frame = window_->frameGeometry().size() - window_->size();
    EXPECT_EQ(window_->size(), written.boundedTo(available.size() - frame));

    window_->选择夹1->setCurrentIndex(0);
    window_->按钮1->click();
    guitest::serve_until([this] { return window_->按钮1->isEnabled(); });
    every_button_reachable();
    save("query.png");

    window_->选择夹1->setCurrentIndex(1);
    app::set_file_dialog_seam([](const QString&) { return std::optional<QString>(list_file); });
    window_->按钮2->click();
    app::set_file_dialog_seam({});
    window_->按钮3->click();
    ASSERT_TRUE(guitest::serve_until([this] { return window_->runtime->pool().running_count == 0; },
                                     30000));
    window_->show_progress();
    every_button_reachable();
    save("batch.png");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    http::platform_http_start();
    // The close asks about the results not exported; no one is there to answer.
    app::set_confirm_seam([](const QString&) { return true; });
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: app_screen_tests OUTDIR LIST\n");
        return 2;
    }
    output_folder = QString::fromLocal8Bit(argv[1]);
    list_file = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(output_folder);
    const int code = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::_Exit(code);
}
