// The user's features end to end through the real window (offscreen): its
// controls, their bindings, the list carried out on the window thread, the
// pool serving the window's events, against the stand-in search site. What the
// handlers themselves do is tested over the in-memory form in tests/handlers.
#include <gtest/gtest.h>

#include <QAction>
#include <QBrush>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include <unistd.h>

#include "app/confirm.h"
#include "app/lines_box.h"
#include "app/list_model.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/sheet_choice.h"
#include "app/startup.h"
#include "app/title_choice.h"
#include "files/files.h"
#include "handlers/controls.h"
#include "lookup/normalize.h"
#include "lookup/search.h"
#include "pool/worker_pool.h"
#include "tests/app/gui_support.h"
#include "tests/support/list_checks.h"
#include "tests/support/report_support.h"
#include "tests/support/run_program.h"
#include "text/gbk.h"
#include "tools/search_site/search_site.h"

using namespace app;
using namespace stdcheck;
using search_site::FaultKind;
using text::Text;

namespace {

// Converts a UTF-8 literal into the GBK `Text` the window stores, so expected statuses, titles and
// reports compare byte for byte with cells and control texts read back from the window.
Text gbk(const char* utf8) {
    return text::utf8_to_gbk(utf8);
}

// Gives each test its own search site and a freshly started window that points at it. `site_` is
// declared before `window_`, so it is built first and destroyed last; the window never outlives
// the host it was given. SetUp and TearDown bracket every test, and helpers below drive the
// window's buttons through the same seams the dialogs use.
class Features : public ::testing::Test {
  protected:
    // `set_confirm_seam` hands back the seam it replaces; keeping it in `outer_seam_` lets
    // TearDown put it back. Every question asked is recorded in `questions_`, so tests can count
    // the questions even when they leave this agreeing answer in place.
    void SetUp() override {
        // The user agrees to whatever is asked unless a test says otherwise.
        outer_seam_ = set_confirm_seam([this](const QString& question) {
            questions_.push_back(question);
            return true;
        });
        // The window is started against this test's site, so every lookup it makes lands in
        // `site_` and shows up in `site_.requests()`.
        window_ = start_program(site_.host());
        // Opens the second page of 选择夹1 for every test. Tests that need the first page switch back
        // themselves, as the Enter and close-while-asking tests do.
        window_->选择夹1->setCurrentIndex(1);
    }
    void TearDown() override {
        // Runs before the close, so no pool task is still writing into the window while it is
        // being closed and finished.
        wait_for_tasks();
        // Clears the open dialog's answer so it does not reach the next test. Tests that set the
        // save dialog seam reset it themselves right after using it.
        set_file_dialog_seam({});
        // Some tests have already closed the window. A second close would run the close path
        // again, including its question about unexported results.
        if (window_->isVisible()) window_->close();
        // `finish_program` takes the window by move, so `window_` is left empty after this line.
        finish_program(std::move(window_));
        set_confirm_seam(std::move(outer_seam_));
    }

    void wait_for_tasks() {
        // Keeps serving the window's event loop until no pool task is running. It gives up with a
        // failure once the 20000 limit passes, so a stuck batch fails the test instead of hanging
        // it.
        ASSERT_TRUE(guitest::serve_until(
            [this] { return window_->runtime->pool().running_count == 0; }, 20000));
    }
    // The import, answered with a file holding `bytes`.
    void import_bytes(const std::string& bytes) {
        // One file per process: ctest runs tests side by side.
        const std::string path =
            ::testing::TempDir() + "numbers_" + std::to_string(::getpid()) + ".txt";
        // The `ofstream` is a temporary, so it is flushed and closed at the end of this statement,
        // before the click reads the file. Binary mode keeps each `\r\n` exactly as written. The
        // file is named `numbers_<pid>.txt`, which is why the report test expects that name as the
        // list's file and the report's suggested name.
        std::ofstream(path, std::ios::binary) << bytes;
        // Answers the open dialog with this file whatever folder it starts in, so clicking 按钮2
        // imports it. Over a non-empty list this also asks the confirm seam, which agrees unless a
        // test has changed it.
        set_file_dialog_seam([path](const QString&) {
            return std::optional<QString>(QString::fromStdString(path));
        });
        // Clicking 按钮2 performs the import with the seam installed above.
        window_->按钮2->click();
    }
    // Clicks 按钮3 and returns when its handler does.
    void click_batch(const char* speed) {
        // The value goes into 编辑框3 unchanged before each batch; tests pass "1" to "4".
        window_->编辑框3->setText(speed);
        // `batch_running_` is true exactly while `click()` is inside 按钮3's handler. `during_batch`
        // reads it from events that the handler serves while it waits on the pool.
        batch_running_ = true;
        window_->按钮3->click();
        batch_running_ = false;
    }
    // Runs `action` on the window thread once the site has seen `requests`
    // searches; `raced` tells afterwards whether a batch handler was still
    // waiting in the pool then, which is the case the test is about. The
    // site holds that last search unanswered until the action's turn, so the
    // batch cannot end first on a slow machine; the handler returns only after
    // the action, which runs on the thread the handler waits on.
    void during_batch(std::size_t requests, std::function<void()> action, bool& raced) {
        // From the search numbered `requests` on, the site holds each search unanswered until
        // `release_searches`. The batch therefore cannot finish before the poll below has seen
        // that many searches and run the action.
        site_.hold_searches_from(static_cast<long long>(requests));
        // The timer is parented to the window, so it is deleted with the window even if it never
        // fires. It polls every millisecond on the window thread.
        auto* poll = new QTimer(window_.get());
        QObject::connect(poll, &QTimer::timeout, window_.get(),
                         [this, poll, requests, action = std::move(action), &raced] {
                             // Does nothing until the site has seen `requests` searches. For
                             // example, with `requests` 2 the first two polls after the batch
                             // starts may return here.
                             if (site_.requests().size() < requests) return;
                             // Stopping first makes the action run once, even if the action itself
                             // serves events that would otherwise fire this timer again.
                             poll->stop();
                             // True only if `click_batch` has not yet come back from 按钮3, that is,
                             // the action really runs while the batch handler is still waiting.
                             raced = batch_running_;
                             // Released before the action, so searches the action makes itself,
                             // such as a query during a batch, are answered rather than held.
                             site_.release_searches();
                             action();
                         });
        poll->start(1);
    }
    // Reads through `list_get_cell`, so the `Text` returned is the stored GBK value, not the
    // converted text the view displays.
    Text cell(int row, int column) { return list_get_cell(*window_->list, row, column); }
    int rows() { return list_row_count(*window_->list); }
    std::vector<Text> column(int c) { return listchecks::list_column(*window_->list, c); }
    // Builds the result page address the report should name. `keyword` is the compact form of a
    // number; the first test shows `GB/T 50001-2010` giving `GBT50001`.
    Text url(const char* keyword) const {
        return "http://" + site_.host() + "/s.jsp?keyword=" + keyword + "&pageNum=1";
    }
    // The report is read as soon as `click()` returns, so the result relies on 按钮1's handler
    // finishing its lookup before it returns.
    Text query(const char* number) {
        window_->编辑框1->setText(QString::fromUtf8(number));
        window_->按钮1->click();
        return get_control_text(window_->edit2);
    }

    // Declared first, so it is constructed before `window_` and destroyed after it.
    search_site::SearchSite site_;
    std::unique_ptr<MainWindow> window_;
    // Only the window thread reads and writes it, which is why it needs no atomic type.
    bool batch_running_ = false;  // window thread only
    // Every question any confirm seam installed by this fixture has been asked, in order.
    std::vector<QString> questions_;
    // Whatever confirm seam was in place before SetUp, put back in TearDown.
    ConfirmSeam outer_seam_;
};

TEST_F(Features, QueryButtonWritesTheReport) {
    // A report for another number is written first. The exact match below then shows that the
    // second query replaces the box's whole text rather than adding to it.
    query("GB/T50001-2017");
    EXPECT_EQ(query("GB/T 50001-2010"),
              gbk("\r\n标准状态：有新标准\r\n\r\n最新标准：GB/T "
                  "50001-2017\r\n\r\n标准名称：房屋建筑制图统一标准\r\n\r\n"
                  "发布日期：2017-09-"
                  "27\r\n\r\n发布部门：中华人民共和国住房和城乡建设部\r\n\r\n查询结果网页：") +
                  url("GBT50001") + "\r\n\r\n");
    // The widget's own text shows the same report with `\n` where the control text has `\r\n`. The
    // ten characters are `\n` (1), 标准状态 (4), ： (1) and 有新标准 (4).
    EXPECT_EQ(window_->编辑框2->toPlainText().left(10), QStringLiteral("\n标准状态：有新标准"));
}

// Before the user has picked a place, both file dialogs start in the user's
// documents folder, or in the home folder where there is none.
TEST_F(Features, FileDialogsFirstStartInTheDocumentsFolderElseHome) {
    // One home folder per process, kept inside the test temp folder.
    const QString home =
        QString::fromStdString(::testing::TempDir() + "home_" + std::to_string(::getpid()));
    // Both variables are restored at the end. `qgetenv` returns a null array for an unset
    // variable, which lets the restore tell "unset" apart from "empty".
    const QByteArray kept_home = qgetenv("HOME");
    const QByteArray kept_config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toUtf8());
    // The config folder sits inside the fake home, so each case's `removeRecursively` also wipes
    // any place the program remembered in the earlier case.
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    struct Case {
        const char* name;
        bool has_documents;
        QString starts_in;
    };
    for (const Case& c :
         {Case{"documents", true, home + "/Documents"}, Case{"no_documents", false, home}}) {
        QDir(home).removeRecursively();
        // The documents case makes `home/Documents`; the other makes only `home`, leaving the
        // program nowhere but the home folder to start in.
        QDir().mkpath(c.has_documents ? home + "/Documents" : home);
        // The program is restarted for each case, so it starts with no folder used yet. Closing
        // here asks nothing, because no results exist.
        window_->close();
        finish_program(std::move(window_));
        window_ = start_program(site_.host());
        QString import_in;
        // Records where the open dialog starts and cancels, so no import happens.
        set_file_dialog_seam([&](const QString& dir) {
            import_in = dir;
            return std::optional<QString>();
        });
        window_->按钮2->click();
        EXPECT_EQ(import_in, c.starts_in) << c.name;
        QString export_in;
        // The save dialog is given a suggested path, not a folder, so the expectation adds the
        // default name 查询结果.xlsx to the expected start.
        set_save_dialog_seam([&](const QString& suggested) {
            export_in = suggested;
            return std::optional<QString>();
        });
        window_->按钮9->click();
        set_save_dialog_seam({});
        EXPECT_EQ(export_in, c.starts_in + QString::fromUtf8("/查询结果.xlsx")) << c.name;
    }
    qputenv("HOME", kept_home);
    // Restores the previous config folder, or removes the variable if it was unset before the
    // test.
    if (kept_config.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", kept_config);
    }
    QDir(home).removeRecursively();
}

// Then each starts where the user went last with either of them.
TEST_F(Features, FileDialogsStartWhereEitherWasLastUsed) {
    // The import sets the folder used last to the temp folder holding the list's file.
    import_bytes("GB/T50001-2010\r\nGB/T 50001-2001\r\nJGJ/T 98-2010");
    EXPECT_EQ(column(kColumnNumber),
              (std::vector<Text>{"GB/T50001-2010", "GB/T 50001-2001", "JGJ/T 98-2010"}));
    EXPECT_EQ(column(kColumnIndex), (std::vector<Text>{"1", "2", "3"}));
    // `TempDir` normally ends in '/'. The dialogs start in the folder without a trailing slash, so
    // slashes are chopped until none is left.
    QString list_folder = QString::fromStdString(::testing::TempDir());
    while (list_folder.endsWith(QLatin1Char('/')))
        list_folder.chop(1);
    const QString other_folder =
        list_folder + QStringLiteral("/results_") + QString::number(::getpid());
    QDir().mkpath(other_folder);

    QString started_in;
    // Records the start folder and cancels; the cancel must leave the three imported rows in
    // place.
    set_file_dialog_seam([&](const QString& dir) {
        started_in = dir;
        return std::optional<QString>();
    });
    window_->按钮2->click();
    EXPECT_EQ(rows(), 3);  // a cancel leaves the list
    EXPECT_EQ(started_in, list_folder) << "import after an import";

    QString suggested;
    // Records the export's suggestion, then answers with a file in another folder. That export
    // moves where the next import starts.
    set_save_dialog_seam([&](const QString& s) {
        suggested = s;
        return std::optional<QString>(other_folder + QStringLiteral("/out.csv"));
    });
    window_->按钮9->click();
    set_save_dialog_seam({});
    EXPECT_EQ(suggested, list_folder + QString::fromUtf8("/查询结果.xlsx"))
        << "export after an import";
    window_->按钮2->click();
    EXPECT_EQ(started_in, other_folder) << "import after an export";
    QDir(other_folder).removeRecursively();
}

// A path reaches its file as the file system names it, whatever characters
// the window's GBK texts lack: a German folder, a Korean one, a Chinese name,
// through the import's dialog, the export's and the next import's start.
TEST_F(Features, FileDialogPathsStayThePathsChosen) {
    // A folder path with characters from German, Korean and Chinese, unique per process.
    const QString folder = QString::fromStdString(::testing::TempDir()) +
                           QString::fromUtf8("Straße_") + QString::number(::getpid()) +
                           QString::fromUtf8("/자료");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString book = folder + QString::fromUtf8("/清单.xlsx");
    {
        testsupport::RunOptions make;
        // The path reaches Python on stdin in the local file-name encoding from
        // `QFile::encodeName`, and the script decodes stdin as UTF-8. This relies on those two
        // encodings matching.
        make.input = QFile::encodeName(book).toStdString();
        // Python's openpyxl writes a one-sheet workbook: a header cell 标准编号 and one number under
        // it.
        const testsupport::Outcome o =
            testsupport::run_program("/usr/bin/python3",
                                     {"-c",
                                      "import sys, openpyxl\n"
                                      "wb = openpyxl.Workbook()\n"
                                      "wb.active.append(['标准编号'])\n"
                                      "wb.active.append(['GB/T50001-2010'])\n"
                                      "wb.save(sys.stdin.buffer.read().decode('utf-8'))\n"},
                                     make);
        // Stops the test if the workbook could not be written, and shows Python's error output.
        ASSERT_EQ(o.code, 0) << o.err;
    }
    set_file_dialog_seam([&](const QString&) { return std::optional<QString>(book); });
    window_->按钮2->click();
    EXPECT_EQ(column(kColumnNumber), (std::vector<Text>{"GB/T50001-2010"}));

    QString started_in;
    // After importing from the new folder, the next open dialog must start exactly there, with the
    // characters unchanged.
    set_file_dialog_seam([&](const QString& dir) {
        started_in = dir;
        return std::optional<QString>();
    });
    window_->按钮2->click();
    EXPECT_EQ(started_in, folder);

    const QString results = folder + QString::fromUtf8("/结果.csv");
    // Exporting to a Chinese file name inside the same folder must create the file at exactly that
    // path.
    set_save_dialog_seam([&](const QString&) { return std::optional<QString>(results); });
    window_->按钮9->click();
    set_save_dialog_seam({});
    EXPECT_TRUE(QFile::exists(results));
    // Removes the `Straße_` folder that holds the Korean one, taking the workbook and the CSV with
    // it.
    QDir(folder + QStringLiteral("/..")).removeRecursively();
}

TEST_F(Features, BatchAndFilterButtons) {
    import_bytes(
        "GB/T50001-2017\r\nGB/T50001-2010\r\nGB 50016-2006\r\nGB/T99999-2020\r\nGB/T1.1-2020\r\n");
    // Rows 0 and 1 share the keyword GBT50001, so both answers come back after the others. The
    // statuses below must still land in row order.
    site_.set_fault("GBT50001", {FaultKind::kDelay, 30});  // these rows finish late
    click_batch("4");
    wait_for_tasks();
    // From top to bottom: 2017 is current, 2010 and GB 50016-2006 have newer versions, the
    // unlisted 99999 is unknown, and GB/T1.1-2020 is current.
    EXPECT_EQ(column(kColumnStatus),
              (std::vector<Text>{gbk("现行"), gbk("有新标准"), gbk("有新标准"), gbk("未知"),
                                 gbk("现行")}));
    EXPECT_EQ(cell(1, kColumnLatestNumber), "GB/T 50001-2017");
    EXPECT_EQ(cell(1, kColumnLatestTitle), gbk("房屋建筑制图统一标准"));
    // 按钮4 removes the 现行 rows once the seam from SetUp agrees. The index column keeps each row's
    // original number, 2 to 4, instead of renumbering.
    window_->按钮4->click();
    wait_for_tasks();
    EXPECT_EQ(column(kColumnIndex), (std::vector<Text>{"2", "3", "4"}));
    // 按钮5 removes the 有新标准 rows, leaving only the unknown row, numbered 4.
    window_->按钮5->click();
    wait_for_tasks();
    EXPECT_EQ(column(kColumnIndex), (std::vector<Text>{"4"}));
}

TEST_F(Features, DoubleClickCopiesTheCellOrTheEmptyText) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014");
    click_batch("2");
    wait_for_tasks();
    QTableView* view = window_->超级列表框1;
    // Column 3 of row 0 holds the newer number the batch found, which is what the clipboard and
    // the status bar should show.
    const QPoint on_cell = view->visualRect(view->model()->index(0, 3)).center();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, on_cell);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("GB/T 50001-2017"));
    EXPECT_EQ(window_->状态栏1->currentMessage(), QString::fromUtf8("已复制：GB/T 50001-2017"));
    // 200 pixels below the second and last row there is no cell, so the double click there empties
    // the clipboard.
    const QPoint below = view->visualRect(view->model()->index(1, 3)).center() + QPoint(0, 200);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    // The place column, once shown, copies the place.
    view->setColumnHidden(kPlaceColumn, false);
    const QPoint on_place = view->visualRect(view->model()->index(1, kPlaceColumn)).center();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, on_place);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("第2行"));
}

TEST_F(Features, QueryDuringABatchShowsItsOwnUrl) {
    import_bytes("GB50016-2014\r\nGB50016-2006\r\nGB50016-2014\r\nGB50016-2006");
    // Every batch row shares GB50016, so each search takes 40 longer and the batch stays busy
    // while the query runs.
    site_.set_fault("GB50016", {FaultKind::kDelay, 40});
    // The query's number is typed before the batch starts, so the action only needs to click 按钮1.
    window_->编辑框1->setText("JGJ/T98-2010");
    bool raced = false;
    during_batch(
        1, [this] { window_->按钮1->click(); }, raced);
    click_batch("1");
    wait_for_tasks();
    EXPECT_TRUE(raced) << "the query came after the batch";
    const Text report = get_control_text(window_->edit2);
    // The report must name the query's own result page, JGJT98, not the page of the batch row
    // being searched at the same time.
    EXPECT_NE(report.find(gbk("查询结果网页：") + url("JGJT98")), Text::npos)
        << text::gbk_to_utf8(report);
    // The batch rows alternate between the 2014 and 2006 editions, and their statuses must
    // alternate the same way.
    EXPECT_EQ(column(kColumnStatus),
              (std::vector<Text>{gbk("现行"), gbk("有新标准"), gbk("现行"), gbk("有新标准")}));
}

TEST_F(Features, ImportDuringABatchNeverGivesARowAnotherRowsResult) {
    import_bytes(
        "GB/T50001-2010\r\nGB50016-2006\r\nJGJ/T98-2010\r\nGB/T1.1-2009\r\nGB/"
        "T50001-2017\r\nGB50016-2014");
    // Each search takes 15, giving the import time to land while batch searches are still out.
    site_.set_latency(15);
    bool raced = false;
    during_batch(
        2, [this] { import_bytes("GB/T1.1-2020\r\nJGJ/T98-2010\r\nGB50016-2014"); }, raced);
    click_batch("3");
    wait_for_tasks();
    EXPECT_TRUE(raced) << "the import came after the batch";
    ASSERT_EQ(rows(), 3);
    // Each remaining row must carry only a result for its own number, never one meant for a row
    // that was in the old list.
    listchecks::expect_results_match_their_rows(*window_->list);
}

TEST_F(Features, CloseDuringABatchEndsAfterTheHandlerAndLeavesTheListAlone) {
    import_bytes("GB/T50001-2017\r\nGB/T50001-2010\r\nGB 50016-2006\r\nGB50045-1995\r\n");
    site_.set_latency(30);
    std::vector<std::string> order;
    bool raced = false;
    bool closed_while_running = false;
    std::vector<Text> statuses_at_close;
    // The batch is started from inside the event loop opened below. Using 按钮3 as the context means
    // the call is dropped if that button is gone first.
    QTimer::singleShot(0, window_->按钮3, [&] {
        order.push_back("batch");
        click_batch("1");
        order.push_back("batch returned");
    });
    // The close comes after the batch's first search, with that search held by the site.
    during_batch(
        1,
        [&] {
            // Takes a snapshot of running tasks and of every status in the store at the moment of
            // the close, for the comparison afterwards.
            closed_while_running = window_->runtime->pool().running_count > 0;
            for (int r = 0; r < window_->list_model->rowCount(); ++r)
                statuses_at_close.push_back(window_->list_model->store().cell(r, kColumnStatus));
            order.push_back("close");
            window_->close();
        },
        raced);
    // Returns only when the application quits, which must happen after 按钮3's handler returns, as
    // the `order` vector checks.
    QCoreApplication::exec();  // ends once the batch handler has returned
    order.push_back("loop ended");
    EXPECT_TRUE(raced);
    EXPECT_TRUE(closed_while_running);
    // The close runs while the batch handler is still waiting, and the loop ends only after the
    // handler has returned.
    EXPECT_EQ(order, (std::vector<std::string>{"batch", "close", "batch returned", "loop ended"}));
    EXPECT_FALSE(window_->isVisible());
    // Lets tasks that were still running at the close finish before the store is read again.
    wait_for_tasks();
    // Tasks that ended after the close wrote nothing: the list went with the window.
    std::vector<Text> statuses_after;
    for (int r = 0; r < window_->list_model->rowCount(); ++r)
        statuses_after.push_back(window_->list_model->store().cell(r, kColumnStatus));
    EXPECT_EQ(statuses_after, statuses_at_close);
    // All four imported rows remain in the store; the close removes none of them.
    EXPECT_EQ(statuses_after.size(), 4u);
}

TEST_F(Features, QueryKeepsTheWindowServingAndACloseEndsItAtOnce) {
    // Every search goes unanswered for the site's whole lifetime, so the query can only end
    // through the close.
    site_.set_fault_for_all({FaultKind::kStall, 0});  // no answer for as long as the site runs
    window_->选择夹1->setCurrentIndex(0);
    bool disabled_while_asking = false;
    int served_while_asking = 0;
    QTimer tick;
    // Counts only the ticks served after the query's search has reached the site. Each such tick
    // shows the window's loop still running while the lookup waits.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (site_.requests().empty()) return;
        ++served_while_asking;
        disabled_while_asking = !window_->按钮1->isEnabled();
        // The third served tick closes the window while the lookup is still open.
        if (served_while_asking == 3) window_->close();
    });
    tick.start(5);
    // The click runs inside the loop started next, so the ticks can be served while its handler
    // waits.
    QTimer::singleShot(0, window_->按钮1, &QPushButton::click);
    QCoreApplication::exec();  // ends once the query handler has returned
    tick.stop();
    // At least three ticks, because a tick may still fire between the close and the end of the
    // loop.
    EXPECT_GE(served_while_asking, 3);
    EXPECT_TRUE(disabled_while_asking);
    // Only one search is made: the close does not start another, and the query is not retried.
    EXPECT_EQ(site_.requests().size(), 1u);  // the lookup was left unanswered, not waited for
    EXPECT_EQ(get_control_text(window_->edit2), "\r\n");  // nothing written after the close
}

TEST_F(Features, StopButtonEndsTheBatchAndLeavesTheRowsNotReached) {
    import_bytes(
        "GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\nGB/T1.1-2009\r\nGB50045-1995\r\n"
        "GB/T50104-2010\r\n");
    site_.set_latency(40);
    bool raced = false;
    // 按钮6 is pressed once the site has seen two searches.
    during_batch(
        2, [this] { window_->按钮6->click(); }, raced);
    click_batch("1");
    wait_for_tasks();
    EXPECT_TRUE(raced);
    // At the press the site has seen two searches; at most one more, already under way, may arrive
    // after it.
    EXPECT_LE(site_.requests().size(), 3u);
    // Row 5, the last row, is never searched, so its status stays empty.
    EXPECT_EQ(cell(5, kColumnStatus), "");
}

TEST_F(Features, PauseButtonHoldsTheBatchAndReadsContinueMeanwhile) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\n");
    site_.set_latency(20);
    bool raced = false;
    QString while_paused;
    std::size_t requests_at_pause = 0;
    during_batch(
        1,
        [&] {
            // Pressing 按钮7 pauses the batch and changes its caption. The caption is read right
            // away, while the batch is paused.
            window_->按钮7->click();
            while_paused = window_->按钮7->text();
            // The progress label is updated on demand; it must start with the paused marker
            // followed by the checked count.
            window_->show_progress();
            EXPECT_TRUE(
                window_->progress_label->text().startsWith(QString::fromUtf8("已暂停　已查 ")))
                << window_->progress_label->text().toStdString();
            // A search launched before the pause may still reach the site, hence the allowance of
            // one more.
            requests_at_pause = site_.requests().size();
            // Held: nothing new is launched while paused.
            QTimer::singleShot(200, window_.get(), [&] {
                EXPECT_LE(site_.requests().size(), requests_at_pause + 1);
                window_->按钮7->click();
            });
        },
        raced);
    click_batch("1");
    wait_for_tasks();
    EXPECT_TRUE(raced);
    // While paused, the caption read 继续; after the batch it is back to 暂停.
    EXPECT_EQ(while_paused, QString::fromUtf8("继续"));
    EXPECT_EQ(window_->按钮7->text(), QString::fromUtf8("暂停"));
    window_->show_progress();
    EXPECT_FALSE(window_->progress_label->text().contains(QString::fromUtf8("已暂停")));
    // Resuming finishes every row: 2010 has a newer version, the other two are current.
    EXPECT_EQ(column(kColumnStatus),
              (std::vector<Text>{gbk("有新标准"), gbk("现行"), gbk("现行")}));
}

TEST_F(Features, StopWhilePausedLeavesTheNextPausePressPausing) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\n");
    site_.set_latency(20);
    bool raced = false;
    during_batch(
        1,
        [&] {
            // Pause and stop in the same event, so the stop arrives while the pool is paused.
            window_->按钮7->click();
            window_->按钮6->click();
        },
        raced);
    click_batch("1");
    wait_for_tasks();
    EXPECT_TRUE(raced);
    window_->show_progress();
    // After the stopped batch, 按钮7 must read 暂停 again rather than keep the paused caption.
    EXPECT_EQ(window_->按钮7->text(), QString::fromUtf8("暂停"));
    window_->按钮7->click();
    // A press now pauses the pool, with its counter at 1 and the caption 继续.
    EXPECT_EQ(window_->按钮7->text(), QString::fromUtf8("继续"));
    EXPECT_EQ(window_->runtime->pool().paused, 1);
    // Resumes, so the pool is not paused when TearDown waits on it.
    window_->按钮7->click();
}

TEST_F(Features, RecheckButtonAsksOnlyForTheUnknownRows) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\n");
    // Row 0 is marked unknown, row 1 current, and row 2 keeps an empty status.
    list_set_cell(*window_->list, 0, kColumnStatus, gbk("未知"));
    list_set_cell(*window_->list, 1, kColumnStatus, gbk("现行"));
    window_->按钮8->click();
    wait_for_tasks();
    // 按钮8 searches only row 0. The row with an empty status is not searched, nor is the current
    // one.
    ASSERT_EQ(site_.requests().size(), 1u);
    EXPECT_NE(site_.requests()[0].target.find("GBT50001"), std::string::npos);
    // Row 0 gets its newer-version result; rows 1 and 2 keep what they held.
    EXPECT_EQ(column(kColumnStatus), (std::vector<Text>{gbk("有新标准"), gbk("现行"), ""}));
}

// Each status cell in its own fill, the row's 说明 with the site's notes in
// its tooltip, and the status bar counting the two statuses a list may have.
TEST_F(Features, EveryStatusHasItsFillAndTheStatusTooltipTellsTheNotes) {
    import_bytes("JGJ130-2011\r\nJGJ130-2026\r\nJGJ117-98\r\nGBJ16-87\r\n");
    // Builds a `RowResult` from a status name and a callback that fills its details, so each entry
    // below reads as status plus notes.
    const auto result = [](const char* status, auto&& fill_details) {
        stdcheck::RowResult r;
        r.status = stdcheck::status_of(gbk(status));
        fill_details(r.details);
        return r;
    };
    const stdcheck::RowResult results[] = {
        result("现行",
               [](stdcheck::RowDetails& d) {
                   d.upcoming_number = gbk("JGJ 130-2026");
                   d.upcoming_date = "2027-06-01";
               }),
        result("即将实施", [](stdcheck::RowDetails&) {}),
        result("已废止", [](stdcheck::RowDetails&) {}),
        result("有新标准",
               [](stdcheck::RowDetails& d) {
                   d.replaced_by = {gbk("GBJ 16-87"), gbk("GB 50016-2006"), gbk("GB 50016-2014")};
               }),
    };
    // The fill is compared without its top byte, which in a `QRgb` holds the alpha value.
    const struct {
        QRgb fill;
        const char* tooltip;
    } shown[] = {
        {0xC6EFCE, "新版本 JGJ 130-2026 将于 2027-06-01 实施"},
        {0xBDD7EE, "即将实施"},
        {0xF4B6B6, "已废止"},
        {0xFFE699, "替代：GBJ 16-87 → GB 50016-2006 → GB 50016-2014"},
    };
    // Writes each result straight into the list through `set_result_of`, so the test needs no
    // batch and no site answers.
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        ASSERT_TRUE(
            window_->list->set_result_of(window_->list->read_row(r, 0).first, r, results[r]));
        const QModelIndex status = window_->list_model->index(r, kColumnStatus);
        EXPECT_EQ(
            window_->list_model->data(status, Qt::BackgroundRole).value<QBrush>().color().rgb() &
                0xFFFFFF,
            shown[r].fill);
        // The line the row came from closes every tooltip.
        EXPECT_EQ(
            window_->list_model->data(status, Qt::ToolTipRole).toString(),
            QString::fromUtf8(shown[r].tooltip) + QString::fromUtf8("\n位置：第%1行").arg(r + 1));
    }
    window_->show_progress();
    // With one row in each status, 即将实施 and 已废止 get their own counts here. The label in the next
    // test, where neither occurs, has no such counts.
    EXPECT_EQ(window_->progress_label->text(),
              QString::fromUtf8("已查 4/4　现行 1　有新标准 1　未知 0　即将实施 1　已废止 1"));
    EXPECT_TRUE(window_->legend_label->isHidden());  // no row changed since a last check
}

TEST_F(Features, UnknownRowsSayWhyAndTheStatusBarCounts) {
    import_bytes("GB/T99999-2020\r\nGB/T50001-2017\r\n");
    click_batch("2");
    wait_for_tasks();
    // The unlisted number is the first row, so its tooltip gives the reason and the place 第1行.
    const QModelIndex status = window_->list_model->index(0, kColumnStatus);
    EXPECT_EQ(window_->list_model->data(status, Qt::ToolTipRole).toString(),
              QString::fromUtf8("网站未列出现行版本\n位置：第1行"));
    window_->show_progress();
    // Two rows checked: one current, no newer version, and one unknown.
    EXPECT_EQ(window_->progress_label->text(),
              QString::fromUtf8("已查 2/2　现行 1　有新标准 0　未知 1"));
}

TEST_F(Features, ControlCharactersFromTheSiteShowAsPictures) {
    search_site::SearchSite::Options options;
    // A fixture whose title holds the control bytes 0x1B and 0x07 around plain characters.
    options.fixtures = {{"GBT1", "GB/T 1-2020", "标题\x1b]0;x\x07", "2020-01-01", "部门", "现行"}};
    search_site::SearchSite site(options);
    // This test's own site replaces the fixture's site only for lookups; `site_` stays alive but
    // gets no searches.
    window_->runtime->site().set_host(site.host());
    import_bytes("GB/T1-2020\r\n");
    click_batch("1");
    wait_for_tasks();
    const QString shown =
        window_->list_model
            ->data(window_->list_model->index(0, kColumnLatestTitle), Qt::DisplayRole)
            .toString();
    // Each control character is displayed as its Unicode control picture, U+2400 plus its code:
    // 0x1B becomes U+241B and 0x07 becomes U+2407.
    EXPECT_EQ(shown, QString::fromUtf8("标题\u241b]0;x\u2407"));
    EXPECT_EQ(cell(0, kColumnLatestTitle), gbk("标题\x1b]0;x\x07"));  // the data stay as they came
}

// Reads whatever message the status bar holds at the moment.
QString status_message(MainWindow& window) {
    return window.状态栏1->currentMessage();
}

TEST_F(Features, ImportThatCannotBeReadLeavesTheListAndSaysWhy) {
    import_bytes("GB/T50001-2010\r\n");
    EXPECT_EQ(status_message(*window_), QString::fromUtf8("已导入 1 个标准编号"));
    // Answers the open dialog with the temp folder itself. That folder cannot be read as a list,
    // so the import fails and says so on the status bar.
    set_file_dialog_seam([](const QString&) {
        return std::optional<QString>(QString::fromStdString(::testing::TempDir()));
    });
    window_->按钮2->click();
    EXPECT_EQ(column(kColumnNumber), std::vector<Text>{"GB/T50001-2010"});
    EXPECT_TRUE(
        status_message(*window_).startsWith(QString::fromUtf8("导入失败，列表未改动：无法读取")))
        << status_message(*window_).toStdString();
    // A file of blank lines yields no numbers, so the list keeps its one row and the status bar
    // says why.
    import_bytes("\r\n\r\n");
    EXPECT_EQ(column(kColumnNumber), std::vector<Text>{"GB/T50001-2010"});
    EXPECT_EQ(status_message(*window_), QString::fromUtf8("没有找到标准编号，列表未改动"));
}

TEST_F(Features, PasteAndDropReplaceTheList) {
    // A one-row list first, so the paste below replaces something. The confirm seam from SetUp
    // agrees.
    import_bytes("old\r\n");
    QGuiApplication::clipboard()->setText(QStringLiteral("GB 1-2020\r\nGB 2-2020\r\n"));
    window_->超级列表框1->setFocus();
    // Ctrl+V on 超级列表框1 reads the clipboard as a list, one number per line.
    QTest::keyClick(window_->超级列表框1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(column(kColumnNumber), (std::vector<Text>{"GB 1-2020", "GB 2-2020"}));

    const std::string path =
        ::testing::TempDir() + "dropped_" + std::to_string(::getpid()) + ".csv";
    // The CSV's first line is a header 编号, so only GB 3-2020 becomes a row.
    std::ofstream(path, std::ios::binary) << "编号\r\nGB 3-2020\r\n";
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    data.setText(QString::fromStdString(path));  // file managers send the path as text too
    // On the window, or on a box that takes dropped text: an import either way.
    const QString speed = window_->编辑框3->text();
    for (QWidget* target :
         {static_cast<QWidget*>(window_.get()), static_cast<QWidget*>(window_->编辑框3)}) {
        // Each target starts from the "old" list, so a drop that imported nothing would leave
        // "old" and fail the check.
        import_bytes("old\r\n");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // The drag must be accepted on enter; otherwise a real drag would never deliver the drop.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_EQ(column(kColumnNumber), std::vector<Text>{"GB 3-2020"})
            << target->objectName().toStdString() << ": " << status_message(*window_).toStdString();
    }
    // Dropping on 编辑框3 must import the file without pasting the path text into the box.
    EXPECT_EQ(window_->编辑框3->text(), speed);
}

TEST_F(Features, ExportButtonWritesWhatTheListHolds) {
    import_bytes("GB/T50001-2010\r\nGB/T99999-2020\r\n");
    click_batch("2");
    wait_for_tasks();
    const std::string dir = ::testing::TempDir();
    const std::string pid = std::to_string(::getpid());
    // One name ends in .csv and one has no extension. Each export must report its two rows.
    for (const std::string& name : {"export_a_" + pid + ".csv", "export_b_" + pid}) {
        const QString chosen = QString::fromStdString(dir + name);
        QString suggested;
        set_save_dialog_seam([&](const QString& s) {
            suggested = s;
            return std::optional<QString>(chosen);
        });
        window_->按钮9->click();
        // The suggestion offers a spreadsheet name, .xlsx or .csv.
        EXPECT_TRUE(suggested.endsWith(QStringLiteral(".xlsx")) || suggested.endsWith(".csv"));
        EXPECT_TRUE(status_message(*window_).startsWith(QString::fromUtf8("已导出 2 行：")))
            << status_message(*window_).toStdString();
    }
    set_save_dialog_seam({});
    std::ifstream csv(dir + "export_a_" + pid + ".csv", std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(csv)), {});
    // `rfind(x, 0) == 0` checks a prefix: the CSV starts with the UTF-8 byte order mark EF BB BF
    // and then the header, whose first field is 序号.
    EXPECT_EQ(content.rfind("\xEF\xBB\xBF序号,", 0), 0u);
    // The unknown row keeps its empty fields between the status and the reason, each one written
    // as an empty value between commas.
    EXPECT_NE(content.find("GB/T99999-2020,未知,,,,,,网站未列出现行版本,"), std::string::npos)
        << content;
    // A name without an extension becomes a workbook.
    std::ifstream book(dir + "export_b_" + pid + ".xlsx", std::ios::binary);
    EXPECT_TRUE(book.good());
}

}  // namespace

namespace {

// The window over a store of its own: 查询 reuses what it holds, 重新查询全部
// asks the site again, and a row whose answer changed is coloured, explains
// itself in its tooltip and is counted on the status bar.
TEST_F(Features, StoredAnswersAndChangedRows) {
    const std::string path =
        ::testing::TempDir() + "window_store_" + std::to_string(::getpid()) + ".sqlite";
    // Starts from no store file. `std::remove` simply fails when the file is not there.
    std::remove(path.c_str());
    window_->answer_store = store::Store::open(path).store;
    ASSERT_NE(window_->answer_store, nullptr);
    search_site::SearchSite::Options before;
    // The first site knows GBT50001 only as the current 2010 edition, so the first checks both
    // answer 现行.
    before.fixtures = {{"GBT50001", "GB/T 50001-2010", "房屋建筑制图统一标准", "2010-08-18",
                        "住房和城乡建设部", "现行"}};
    // Answers are kept by host: the site's new answer comes from the same
    // host and port.
    std::optional<search_site::SearchSite> site(std::in_place, before);
    const std::string host = site->host();
    window_->runtime->site().set_host(host);
    import_bytes("GB/T50001-2010\r\nGB/T99999-2020\r\n");
    click_batch("2");
    wait_for_tasks();
    EXPECT_EQ(site->requests().size(), 2u);
    // Waits a little over a second before the next batch reads the store.
    QTest::qWait(1100);

    site->clear_requests();
    click_batch("2");
    wait_for_tasks();
    // The second batch reads both rows from the store, so no search reaches the site.
    EXPECT_TRUE(site->requests().empty());  // both answers are fresh in the store
    EXPECT_EQ(cell(0, kColumnStatus), gbk("现行"));

    search_site::SearchSite::Options after;  // the default fixtures: 50001-2017 is current
    // Takes the port from the text after the last ':' in the host, so the new site answers at the
    // same host and port and the store's answers still apply.
    after.port = std::stoi(host.substr(host.rfind(':') + 1));
    // The old site is destroyed before the new one is built, freeing the port the new one binds.
    site.reset();
    site.emplace(after);
    // 按钮10 searches every row again, ignoring the store, so both searches reach the new site.
    window_->按钮10->click();
    wait_for_tasks();
    EXPECT_EQ(site->requests().size(), 2u);
    EXPECT_EQ(cell(0, kColumnStatus), gbk("有新标准"));

    const QModelIndex changed = window_->list_model->index(0, kColumnIndex);
    const QModelIndex same = window_->list_model->index(1, kColumnIndex);
    // Only the row whose status changed from 现行 to 有新标准 gets a fill; the unknown row answered the
    // same both times.
    EXPECT_TRUE(window_->list_model->data(changed, Qt::BackgroundRole).isValid());
    EXPECT_FALSE(window_->list_model->data(same, Qt::BackgroundRole).isValid());
    EXPECT_TRUE(window_->list_model->data(changed, Qt::ToolTipRole)
                    .toString()
                    .startsWith(QString::fromUtf8("新版本 GB/T 50001-2017")));
    // The status bar's legend names the changed rows in their own colour.
    window_->show_progress();
    EXPECT_FALSE(window_->legend_label->isHidden());
    EXPECT_EQ(window_->legend_label->text(), QString::fromUtf8("较上次变化 1"));
    // The legend uses the changed row's fill as its background, so the two must be the same
    // colour.
    EXPECT_EQ(window_->legend_label->palette().color(QPalette::Window),
              window_->list_model->data(changed, Qt::BackgroundRole).value<QBrush>().color());

    // 查看历史 on the changed row: its three checks, the second from the store.
    QStringList shown;
    // Collects the lines the history would show instead of opening a box, and the seam in place
    // before is restored right after.
    const LinesSeam outer =
        set_lines_seam([&](const QString&, const QStringList& lines) { shown = lines; });
    window_->show_history(0);
    set_lines_seam(outer);
    ASSERT_EQ(shown.size(), 3) << shown.join('\n').toStdString();
    const struct {
        const char* status;
        const char* from;
    } expected[] = {
        {"  现行  ", "来自网站"}, {"  现行  ", "来自本地存储"}, {"  有新标准  ", "来自网站"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(shown[i].contains(QString::fromUtf8(expected[i].status)) &&
                    shown[i].contains(QString::fromUtf8(expected[i].from)))
            << shown[i].toStdString();
    }
    // Closes the store before its file is removed.
    window_->answer_store.reset();
    std::remove(path.c_str());
}

// 定期复查 for the imported list: written with no user manager (said on the
// status bar), listed with the window's site, store and age its runs are
// given, and removed.
TEST_F(Features, TheImportedListIsScheduledListedAndRemoved) {
    std::string dir = ::testing::TempDir() + "window_schedule_XXXXXX";
    // `mkdtemp` replaces the XXXXXX in place, giving a folder unique to this run.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    std::filesystem::create_directories(dir + "/run");
    const std::map<std::string, std::string> env = {{"XDG_CONFIG_HOME", dir + "/config"},
                                                    {"XDG_RUNTIME_DIR", dir + "/run"}};
    std::map<std::string, std::optional<std::string>> kept;
    // Each variable is kept as a value or as unset, so the restore at the end can tell the two
    // apart.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"}) {
        const char* value = std::getenv(name);
        kept[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    for (const auto& [name, value] : env)
        ::setenv(name.c_str(), value.c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");

    QStringList shown;
    const LinesSeam outer =
        set_lines_seam([&](const QString&, const QStringList& lines) { shown = lines; });
    import_bytes("GB/T50001-2010\r\n");
    // The path of the file the import read, which the schedule line must begin with.
    const QString file = QString::fromStdString(window_->list_file.string());
    const std::string store = dir + "/answers.sqlite";
    window_->answer_store = store::Store::open(store).store;
    // The twelve hours set here appear in the listing as 沿用 12h 内的记录.
    window_->max_age = std::chrono::hours(12);
    window_->add_schedule();
    EXPECT_TRUE(window_->状态栏1->currentMessage().contains(
        QString::fromUtf8("没有运行中的 systemd 用户管理器")))
        << window_->状态栏1->currentMessage().toStdString();
    window_->show_schedules();
    // A single tab-separated line: the list's file, 每 30d, the window's site, the store path and
    // the age. The 30d interval is not set by this test.
    EXPECT_EQ(shown, QStringList{file + QString::fromStdString("\t每 30d\t网站 " + site_.host() +
                                                               "\t本地记录 " + store +
                                                               "\t沿用 12h 内的记录")});
    window_->answer_store.reset();
    // The store is dropped first; after the removal the listing says 没有定期复查.
    window_->remove_schedule();
    window_->show_schedules();
    EXPECT_EQ(shown, QStringList{QString::fromUtf8("没有定期复查")});

    set_lines_seam(outer);
    // Puts each variable back as it was, unsetting those that were unset.
    for (const auto& [name, value] : kept) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST_F(Features, EnterInTheQueryBoxRunsTheQuery) {
    // The first page of 选择夹1, where the query box is.
    window_->选择夹1->setCurrentIndex(0);
    window_->编辑框1->setText(QStringLiteral("GB/T50001-2010"));
    window_->编辑框1->setFocus();
    QTest::keyClick(window_->编辑框1, Qt::Key_Return);
    // The search has reached the site by the time `keyClick` returns, so Return runs the query in
    // full.
    ASSERT_EQ(site_.requests().size(), 1u);
    EXPECT_NE(get_control_text(window_->edit2).find(gbk("查询结果网页：") + url("GBT50001")),
              Text::npos);
}

// A batch's counts show from its first row, whatever the import said before it.
TEST_F(Features, StatusBarShowsTheBatchsCountsFromItsFirstRow) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\n");
    // The import's message is on the status bar before the batch starts.
    EXPECT_EQ(status_message(*window_), QString::fromUtf8("已导入 3 个标准编号"));
    site_.set_latency(30);
    bool raced = false;
    QString message_during;
    bool counts_shown = false;
    // Reads the status bar while the first search is held, so no row has finished yet.
    during_batch(
        1,
        [&] {
            window_->show_progress();
            message_during = status_message(*window_);
            // The label must be visible and already counting, with zero of the three rows done.
            counts_shown =
                window_->progress_label->isVisible() &&
                window_->progress_label->text().startsWith(QString::fromUtf8("已查 0/3"));
        },
        raced);
    click_batch("1");
    wait_for_tasks();
    EXPECT_TRUE(raced);
    // The import's message is cleared as soon as the batch starts.
    EXPECT_EQ(message_during, QString());
    EXPECT_TRUE(counts_shown) << window_->progress_label->text().toStdString();
}

// One delete case: `button` is the object name looked up with `findChild`, `agree` the answer the
// confirm seam gives, and `rows_left` the numbers expected afterwards.
struct DeleteCase {
    const char* name;
    const char* button;
    bool agree;
    std::vector<Text> rows_left;  // their numbers
};

// 删除现行标准, 删除有新标准 and 删除未知 each ask first and remove only their rows.
TEST_F(Features, DeletePassesAskFirst) {
    const DeleteCase cases[] = {
        {"current", "按钮4", true, {"GB 2-2020", "GB 3-2020", "GB 4-2020"}},
        {"current_refused", "按钮4", false, {"GB 1-2020", "GB 2-2020", "GB 3-2020", "GB 4-2020"}},
        {"newer", "按钮5", true, {"GB 1-2020", "GB 3-2020", "GB 4-2020"}},
        {"unknown", "按钮11", true, {"GB 1-2020", "GB 2-2020"}},
        {"unknown_refused", "按钮11", false, {"GB 1-2020", "GB 2-2020", "GB 3-2020", "GB 4-2020"}},
    };
    for (const DeleteCase& c : cases) {
        // Each case starts from the same four numbers. The seam left by the previous case may
        // refuse this import, but a refused import keeps four rows with the same numbers, so the
        // case starts the same either way.
        import_bytes("GB 1-2020\r\nGB 2-2020\r\nGB 3-2020\r\nGB 4-2020\r\n");
        // Row 0 is current, row 1 has a newer version, and rows 2 and 3 are unknown, giving each
        // delete button a different set of rows.
        list_set_cell(*window_->list, 0, kColumnStatus, gbk("现行"));
        list_set_cell(*window_->list, 1, kColumnStatus, gbk("有新标准"));
        list_set_cell(*window_->list, 2, kColumnStatus, gbk("未知"));
        list_set_cell(*window_->list, 3, kColumnStatus, gbk("未知"));
        // Drops any question the re-import asked, so only the delete's own question is counted.
        questions_.clear();
        set_confirm_seam([&](const QString& q) {
            questions_.push_back(q);
            return c.agree;
        });
        window_->findChild<QPushButton*>(QString::fromUtf8(c.button))->click();
        wait_for_tasks();
        // Every case asks exactly once, whether the answer is yes or no.
        EXPECT_EQ(questions_.size(), 1u) << c.name;
        EXPECT_EQ(column(kColumnNumber), c.rows_left) << c.name;
    }
    // With no such rows there is nothing to ask.
    list_set_cell(*window_->list, 2, kColumnStatus, gbk("现行"));
    list_set_cell(*window_->list, 3, kColumnStatus, gbk("现行"));
    questions_.clear();
    window_->按钮11->click();
    EXPECT_TRUE(questions_.empty());
    EXPECT_EQ(status_message(*window_), QString::fromUtf8("没有“未知”的行"));
    // The case seam refers to this loop's variables, so an agreeing recorder replaces it before
    // the test ends.
    set_confirm_seam([this](const QString& q) {
        questions_.push_back(q);
        return true;
    });
}

TEST_F(Features, PasteOrDropOverAListAsksFirst) {
    QGuiApplication::clipboard()->setText(QStringLiteral("GB 1-2020\r\n"));
    window_->超级列表框1->setFocus();
    QTest::keyClick(window_->超级列表框1, Qt::Key_V, Qt::ControlModifier);
    // An empty list is replaced without asking.
    EXPECT_TRUE(questions_.empty()) << "an empty list loses nothing";
    EXPECT_EQ(column(kColumnNumber), std::vector<Text>{"GB 1-2020"});

    QGuiApplication::clipboard()->setText(QStringLiteral("GB 2-2020\r\n"));
    // A refusal: the question is asked once and the one-row list stays.
    set_confirm_seam([this](const QString& q) {
        questions_.push_back(q);
        return false;
    });
    QTest::keyClick(window_->超级列表框1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(questions_.size(), 1u);
    EXPECT_EQ(column(kColumnNumber), std::vector<Text>{"GB 1-2020"});
    set_confirm_seam([this](const QString& q) {
        questions_.push_back(q);
        return true;
    });
    QTest::keyClick(window_->超级列表框1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(column(kColumnNumber), std::vector<Text>{"GB 2-2020"});

    // A text without a number asks nothing: there is nothing to replace with.
    questions_.clear();
    // A line with no standard number replaces nothing, so nothing is asked.
    QGuiApplication::clipboard()->setText(QStringLiteral("见附表\r\n"));
    QTest::keyClick(window_->超级列表框1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(questions_.empty());
    EXPECT_EQ(status_message(*window_), QString::fromUtf8("没有找到标准编号，列表未改动"));

    // A file dropped on the list asks the same way, and a no keeps the list.
    const std::string path =
        ::testing::TempDir() + "dropped_over_" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path, std::ios::binary) << "GB 3-2020\r\n";
    QMimeData data;
    // Only the file's URL is set here; the drop must import from it alone.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // A refusal first, then an agreement, each with its own seam, and each asking exactly once.
    for (const bool agree : {false, true}) {
        set_confirm_seam([this, agree](const QString& q) {
            questions_.push_back(q);
            return agree;
        });
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_.get(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_.get(), &drop);
        ASSERT_EQ(questions_.size(), 1u) << agree;
        // The question counts the rows about to be replaced, here the single row left by the
        // paste.
        EXPECT_EQ(questions_.back(), QString::fromUtf8("用拖入的文件替换列表中的 1 行吗？"));
        EXPECT_EQ(column(kColumnNumber), std::vector<Text>{agree ? "GB 3-2020" : "GB 2-2020"});
        questions_.clear();
    }
    set_confirm_seam([this](const QString& q) {
        questions_.push_back(q);
        return true;
    });
}

// 导入 over a list asks as a paste does; a workbook with numbers on several
// sheets asks which to read, and every row shows the place it came from.
TEST_F(Features, ImportOverAListAsksAndAWorkbookAsksWhichSheets) {
    // The first import goes into an empty list, so it asks nothing.
    import_bytes("GB 1-2020\r\n");
    EXPECT_TRUE(questions_.empty()) << "an empty list loses nothing";
    set_confirm_seam([this](const QString& q) {
        questions_.push_back(q);
        return false;
    });
    import_bytes("GB 2-2020\r\n");
    ASSERT_EQ(questions_.size(), 1u);
    // An import over a one-row list asks with its own wording, and the refusal keeps the row.
    EXPECT_EQ(questions_.back(), QString::fromUtf8("用导入的清单替换列表中的 1 行吗？"));
    EXPECT_EQ(column(kColumnNumber), std::vector<Text>{"GB 1-2020"});
    set_confirm_seam([this](const QString& q) {
        questions_.push_back(q);
        return true;
    });

    const std::string book =
        ::testing::TempDir() + "sheets_" + std::to_string(::getpid()) + ".xlsx";
    // Writes a workbook with two sheets, each with a 标准编号 header and one number. The path is
    // passed as an argument.
    const testsupport::Outcome made = testsupport::run_program("/usr/bin/python3", {"-c", R"PY(
import openpyxl, sys
wb = openpyxl.Workbook()
wb.active.title = '国家标准'
wb.active.append(['标准编号'])
wb.active.append(['GB 50016-2014'])
ws = wb.create_sheet('地方标准')
ws.append(['标准编号'])
ws.append(['DB11/T 1234-2015'])
wb.save(sys.argv[1])
)PY",
                                                                                    book});
    ASSERT_EQ(made.code, 0) << made.err;
    set_file_dialog_seam(
        [book](const QString&) { return std::optional<QString>(QString::fromStdString(book)); });
    std::vector<std::string> offered;
    std::optional<std::vector<std::string>> answer;  // cancelled first
    const SheetChoiceSeam outer =
        set_sheet_choice_seam([&](const std::vector<stdcheck::SheetSummary>& sheets) {
            offered.clear();
            for (const stdcheck::SheetSummary& s : sheets)
                if (s.taken) offered.push_back(s.name);
            return answer;
        });
    window_->按钮2->click();
    // Both sheets hold numbers, so both are offered.
    EXPECT_EQ(offered, (std::vector<std::string>{"国家标准", "地方标准"}));
    EXPECT_EQ(column(kColumnNumber), std::vector<Text>{"GB 1-2020"}) << "a cancel keeps the list";
    // Choosing only 地方标准 imports only that sheet's number. The confirm seam agrees again from here
    // on.
    answer = std::vector<std::string>{"地方标准"};
    window_->按钮2->click();
    set_sheet_choice_seam(outer);
    ASSERT_EQ(column(kColumnNumber), std::vector<Text>{"DB11/T 1234-2015"});

    QAbstractItemModel* model = window_->超级列表框1->model();
    // The place column starts hidden even though every row now has a place.
    EXPECT_TRUE(window_->超级列表框1->isColumnHidden(kPlaceColumn));
    EXPECT_EQ(model->headerData(kPlaceColumn, Qt::Horizontal).toString(),
              QString::fromUtf8("位置"));
    // A workbook row's place is its sheet and cell: the number sits in A2, under the header in A1.
    EXPECT_EQ(model->index(0, kPlaceColumn).data().toString(), QString::fromUtf8("地方标准!A2"));
    EXPECT_TRUE(model->index(0, kColumnNumber)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .endsWith(QString::fromUtf8("\n位置：地方标准!A2")));
}

// A title typed in 查询 lists the site's matches and offers them; the one
// chosen is put in 编辑框1 and checked, and a cancel leaves the list.
TEST_F(Features, ATitleQueryChecksTheChosenStandard) {
    std::vector<Text> offered;
    std::optional<std::size_t> answer;  // cancelled first
    const TitleChoiceSeam outer =
        set_title_choice_seam([&](const std::vector<stdcheck::TitleMatch>& matches) {
            offered.clear();
            for (const stdcheck::TitleMatch& m : matches)
                offered.push_back(m.number);
            return answer;
        });
    const Text list = query("建筑设计防火规范");
    EXPECT_EQ(offered, (std::vector<Text>{gbk("GB 50016-2014(2018年版)"), "GB 50016-2006"}));
    // A cancel still writes the list of matches into the report, and 编辑框1 keeps the typed title.
    EXPECT_EQ(list.rfind(gbk("\r\n按名称“建筑设计防火规范”找到 2 项标准：\r\n\r\n"), 0), 0u)
        << text::gbk_to_utf8(list);
    EXPECT_EQ(window_->编辑框1->text(), QString::fromUtf8("建筑设计防火规范"));
    // Choosing the first match puts its full number into 编辑框1 and checks it.
    answer = 0;
    const Text report = query("建筑设计防火规范");
    set_title_choice_seam(outer);
    EXPECT_EQ(window_->编辑框1->text(), QString::fromUtf8("GB 50016-2014(2018年版)"));
    // The report names the number the site gives, without the edition note shown in the match
    // list.
    EXPECT_EQ(report.rfind(gbk("\r\n标准状态：现行\r\n\r\n标准编号：GB 50016-2014\r\n\r\n"), 0), 0u)
        << text::gbk_to_utf8(report);
    // 按钮1 is usable again after the lookup.
    EXPECT_TRUE(window_->按钮1->isEnabled());
}

// A close asks while results are not exported, and a refusal keeps the window.
TEST_F(Features, CloseWithUnexportedResultsAsksFirst) {
    // With no results yet, closing asks nothing and the window goes.
    window_->close();
    EXPECT_TRUE(questions_.empty()) << "nothing to lose yet";
    // A fresh window on the same site, on the list page as SetUp leaves it.
    window_ = start_program(site_.host());
    window_->选择夹1->setCurrentIndex(1);
    import_bytes("GB/T50001-2010\r\n");
    click_batch("1");
    wait_for_tasks();
    set_confirm_seam([this](const QString& q) {
        questions_.push_back(q);
        return false;
    });
    // Unexported results make the close ask; the refusal keeps the window open and not closed.
    window_->close();
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(window_->closed());

    const QString path = QString::fromStdString(::testing::TempDir() + "closing_" +
                                                std::to_string(::getpid()) + ".csv");
    set_save_dialog_seam([path](const QString&) { return std::optional<QString>(path); });
    // Exporting first leaves nothing to lose, so the next close goes without a question.
    window_->按钮9->click();
    set_save_dialog_seam({});
    window_->close();
    EXPECT_EQ(questions_.size(), 1u) << "exported: nothing to lose";
    EXPECT_FALSE(window_->isVisible());
    set_confirm_seam([this](const QString& q) {
        questions_.push_back(q);
        return true;
    });
}

// 查新报告 on 导出's right-click menu: suggested beside the list's file, a page
// or Markdown by the name chosen, another name refused with nothing written.
TEST_F(Features, ExportMenuWritesTheReport) {
    import_bytes("GB/T50001-2010\r\nGB/T99999-2020\r\nGB/T50001-2017\r\n");
    click_batch("2");
    wait_for_tasks();
    QAction* report = nullptr;
    // The report is reached through 按钮9's actions, found by their text.
    for (QAction* action : window_->按钮9->actions()) {
        if (action->text() == QString::fromUtf8("查新报告…")) report = action;
    }
    ASSERT_NE(report, nullptr);

    const std::string dir = ::testing::TempDir();
    const std::string pid = std::to_string(::getpid());
    const std::string page = dir + "report_" + pid + ".html";
    QString suggested;
    set_save_dialog_seam([&](const QString& s) {
        suggested = s;
        return std::optional<QString>(QString::fromStdString(page));
    });
    report->trigger();
    // Suggested beside the imported list's file, named after it with 查新报告 in full-width brackets.
    EXPECT_TRUE(suggested.endsWith(QString::fromStdString("/numbers_" + pid + "（查新报告）.html")))
        << suggested.toStdString();
    EXPECT_TRUE(status_message(*window_).startsWith(QString::fromUtf8("已写查新报告（3 行）：")))
        << status_message(*window_).toStdString();
    const reporttest::ReadReport read = reporttest::read_report(page);
    // The report reads back with no risky rows, two rows needing attention and all three rows in
    // full.
    EXPECT_TRUE(read.risky.empty());
    ASSERT_EQ(read.needs.size(), 2u);
    EXPECT_EQ(read.needs[0].at(1), "有新标准");
    EXPECT_EQ(read.needs[1].at(1), "未知");
    EXPECT_EQ(read.all.size(), 3u);
    // The report states the site used and the list file's name.
    EXPECT_EQ(read.facts.at("查询网站"), site_.host());
    EXPECT_EQ(read.facts.at("清单"), "numbers_" + pid + ".txt");

    const std::string markdown = dir + "report_" + pid + ".md";
    const std::string refused = dir + "report_" + pid + ".pdf";
    // Markdown is written; the .pdf name is refused. The refusal comes last, so the status bar
    // message checked after the loop is about the .pdf.
    for (const std::string& chosen : {markdown, refused}) {
        set_save_dialog_seam(
            [&](const QString&) { return std::optional<QString>(QString::fromStdString(chosen)); });
        report->trigger();
    }
    set_save_dialog_seam({});
    EXPECT_TRUE(status_message(*window_).startsWith(QString::fromUtf8("查新报告未写成：")))
        << status_message(*window_).toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(refused)));
    std::ifstream in(markdown, std::ios::binary);
    const std::string md((std::istreambuf_iterator<char>(in)), {});
    // The Markdown file has a table under the heading 全部.
    EXPECT_EQ(reporttest::markdown_table(md, "## 全部").size(), 4u) << md;
    // Removes only the two reports this test wrote.
    for (const std::string& written : {page, markdown})
        std::remove(written.c_str());
}

}  // namespace
