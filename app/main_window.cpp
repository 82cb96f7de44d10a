#include "app/main_window.h"

#include <QAbstractScrollArea>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <utility>

#include "app/confirm.h"
#include "app/form.h"
#include "app/lines_box.h"
#include "app/qt_text.h"
#include "batch/batch_run.h"
#include "batch/change_note.h"
#include "batch/check_history.h"
#include "batch/progress_text.h"
#include "batch/statuses.h"
#include "cli/schedule_command.h"
#include "text/codepage.h"
#include "text/gbk.h"

namespace app {

namespace {
constexpr int kStatusBarHeight = 22;
// The client area the form was made for, and where its tab control sits in it.
constexpr int kFormWidth = 920;
constexpr int kFormHeight = 750;
constexpr QRect kFormTabControl(3, 6, 917, 744);
// Between a tab page's edge and the controls at its right.
constexpr int kPageMargin = 4;
// The row the controls that do not fit take above the list: their height and
// a gap, as the form's own rows have.
constexpr int kFlowRowHeight = 26;
constexpr int kFlowGap = 5;
// The least width or height the list and the report box are given.
constexpr int at_least(int side) {
    return std::max(60, side);
}
// How often the status bar's progress is redrawn.
constexpr int kProgressIntervalMs = 250;

// Where the file dialogs start before the user has picked a place: the
// user's documents folder, else the home folder where there is none.
std::filesystem::path documents_folder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFile::encodeName(!documents.isEmpty() && QDir(documents).exists() ? documents
                                                                              : QDir::homePath())
        .toStdString();
}

// The local file a drag carries, or "" when it carries none.
QString dropped_file(const QMimeData* data) {
    const QList<QUrl> urls = data->urls();
    return !urls.isEmpty() && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

}  // namespace

MainWindow::MainWindow()
    : 选择夹1(new QTabWidget(this)),
      标签1(new QLabel(选择夹1)),
      编辑框1(new QLineEdit(选择夹1)),
      按钮1(new QPushButton(选择夹1)),
      编辑框2(new QPlainTextEdit(选择夹1)),
      标签2(new QLabel(选择夹1)),
      标签3(new QLabel(选择夹1)),
      按钮2(new QPushButton(选择夹1)),
      按钮3(new QPushButton(选择夹1)),
      按钮4(new QPushButton(选择夹1)),
      按钮5(new QPushButton(选择夹1)),
      标签4(new QLabel(选择夹1)),
      编辑框3(new QLineEdit(选择夹1)),
      标签5(new QLabel(选择夹1)),
      按钮6(new QPushButton(选择夹1)),
      按钮7(new QPushButton(选择夹1)),
      按钮8(new QPushButton(选择夹1)),
      按钮9(new QPushButton(选择夹1)),
      按钮10(new QPushButton(选择夹1)),
      按钮11(new QPushButton(选择夹1)),
      超级列表框1(new QTableView(选择夹1)),
      list_model(new ListModel(this)),
      状态栏1(new QStatusBar(this)),
      progress_label(new QLabel),
      legend_label(new QLabel),
      site_label(new QLabel),
      settings_button(new QToolButton),
      edit1(编辑框1),
      edit2(编辑框2),
      edit3(编辑框3),
      通用对话框1(this),
      save_dialog(this),
      list(std::make_shared<WindowList>(超级列表框1, list_model)) {
    setWindowTitle(to_qstring(GBK("岚石谱（出现大量未知结果，换网或者等一会）--松涛社 kz4821")));
    // The form's outer size is 934 x 783 with a 7-pixel frame and a 26-pixel
    // title bar; the window manager draws its own frame around this client
    // area, which grows by the status bar under the tab control.
    setGeometry(50, 50, kFormWidth, kFormHeight + kStatusBarHeight);
    // Smaller than the form, the controls that do not fit move to a row above
    // the list and the list scrolls.
    setMinimumSize(kMinimumSize);
    状态栏1->setObjectName(QStringLiteral("状态栏1"));
    状态栏1->setGeometry(0, kFormHeight, kFormWidth, kStatusBarHeight);
    状态栏1->setSizeGripEnabled(false);
    // On the right and never covered by a message: a batch's counts show from
    // its first row whatever was said before it.
    状态栏1->addPermanentWidget(progress_label);
    legend_label->setObjectName(QStringLiteral("图例"));
    legend_label->setAutoFillBackground(true);
    {
        QPalette p = legend_label->palette();
        p.setColor(QPalette::Window, changed_row_colour());
        p.setColor(QPalette::WindowText, Qt::black);
        legend_label->setPalette(p);
    }
    legend_label->setContentsMargins(4, 0, 4, 0);
    legend_label->setToolTip(
        to_qstring(GBK("底色为此色的行：状态或最新标准较上次查询有变化；鼠标停在行上可看变化")));
    legend_label->hide();
    状态栏1->addPermanentWidget(legend_label);
    site_label->setObjectName(QStringLiteral("网站"));
    // In a narrow window the site's name gives way before the counts and 设置….
    site_label->setMinimumWidth(1);
    状态栏1->addPermanentWidget(site_label);
    settings_button->setObjectName(QStringLiteral("设置"));
    settings_button->setText(to_qstring(GBK("设置…")));
    settings_button->setAutoRaise(true);
    settings_button->setToolTip(to_qstring(GBK("更改查询的网站")));
    状态栏1->addPermanentWidget(settings_button);

    选择夹1->setObjectName(QStringLiteral("选择夹1"));
    选择夹1->setGeometry(kFormTabControl);
    QFont font = this->font();
    font.setPixelSize(12);  // the dialog font the form's sizes were made for
    setFont(font);
    QWidget* pages[2] = {new QWidget, new QWidget};
    选择夹1->addTab(pages[0], to_qstring(GBK("查询")));
    选择夹1->addTab(pages[1], to_qstring(GBK("批量查询")));

    // Controls sit on their tab's page, at the place the form gives them, and
    // show only while their tab is selected.
    auto place = [pages](QWidget* w, std::string_view name) -> const FormControl& {
        const FormControl& c = form_control(name);
        w->setParent(pages[c.tab]);
        w->setObjectName(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
        w->setGeometry(c.x, c.y, c.width, c.height);
        return c;
    };
    auto shown = [](std::string_view utf8) {
        return to_qstring(text::crlf_to_lf(text::utf8_to_gbk(utf8)));
    };
    auto label = [&](QLabel* l, std::string_view name) {
        const FormControl& c = place(l, name);
        l->setText(shown(c.text));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setWordWrap(c.width > 100);  // the hints wrap; "速度：" stays on one line
    };
    auto line_edit = [&](QLineEdit* e, std::string_view name) {
        e->setText(shown(place(e, name).text));
        e->setMaxLength(std::numeric_limits<int>::max());
    };
    auto button = [&](QPushButton* b, std::string_view name) {
        b->setText(shown(place(b, name).text));
    };

    label(标签1, "标签1");
    line_edit(编辑框1, "编辑框1");
    button(按钮1, "按钮1");
    place(编辑框2, "编辑框2");
    编辑框2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    编辑框2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    编辑框2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    label(标签2, "标签2");
    label(标签3, "标签3");
    button(按钮2, "按钮2");
    button(按钮3, "按钮3");
    button(按钮4, "按钮4");
    button(按钮5, "按钮5");
    button(按钮6, "按钮6");
    button(按钮7, "按钮7");
    button(按钮8, "按钮8");
    button(按钮9, "按钮9");
    button(按钮10, "按钮10");
    button(按钮11, "按钮11");
    label(标签4, "标签4");
    line_edit(编辑框3, "编辑框3");
    label(标签5, "标签5");
    place(超级列表框1, "超级列表框1");

    for (QWidget* box : {static_cast<QWidget*>(编辑框1), static_cast<QWidget*>(编辑框2),
                         static_cast<QWidget*>(编辑框3)}) {
        QPalette p = box->palette();
        p.setColor(QPalette::Text, Qt::black);
        p.setColor(QPalette::Base, Qt::white);
        // Selection hidden while the box does not have the focus.
        p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
        box->setPalette(p);
    }

    超级列表框1->setModel(list_model);
    超级列表框1->setSelectionBehavior(QAbstractItemView::SelectRows);
    超级列表框1->setSelectionMode(QAbstractItemView::SingleSelection);
    超级列表框1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    超级列表框1->setSortingEnabled(false);
    超级列表框1->setShowGrid(false);
    超级列表框1->setWordWrap(false);
    超级列表框1->setFrameShadow(QFrame::Sunken);
    超级列表框1->verticalHeader()->hide();
    超级列表框1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    超级列表框1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    超级列表框1->horizontalHeader()->setVisible(true);
    超级列表框1->horizontalHeader()->setSectionsClickable(false);
    超级列表框1->horizontalHeader()->setHighlightSections(false);
    // The last column is stretched by hand: Qt's own stretch would squeeze it
    // to nothing in a narrow window rather than let the list scroll.
    超级列表框1->horizontalHeader()->setStretchLastSection(false);
    for (int c = 0; c <= kPlaceColumn; ++c)
        超级列表框1->setColumnWidth(c, column_width(c));
    connect(超级列表框1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column) {
                if (column != stretched_column_) stretch_last_column();
            });
    // The place a number came from is there for who looks for it: shown and
    // hidden again from the header's own menu.
    超级列表框1->setColumnHidden(kPlaceColumn, true);
    超级列表框1->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(超级列表框1->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                QMenu menu(超级列表框1);
                QAction* place = menu.addAction(to_qstring(GBK("显示位置列")));
                place->setCheckable(true);
                place->setChecked(!超级列表框1->isColumnHidden(kPlaceColumn));
                if (menu.exec(超级列表框1->horizontalHeader()->mapToGlobal(at)) == place) {
                    超级列表框1->setColumnHidden(kPlaceColumn, !place->isChecked());
                    stretch_last_column();
                }
            });
    {
        QPalette p = 超级列表框1->palette();
        p.setColor(QPalette::Text, Qt::black);
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
        超级列表框1->setPalette(p);
    }
    超级列表框1->viewport()->installEventFilter(this);
    超级列表框1->installEventFilter(this);  // Ctrl+V
    超级列表框1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(超级列表框1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(超级列表框1);
        QAction* paste = menu.addAction(to_qstring(GBK("粘贴")));
        // The statuses without a button of their own on the form.
        menu.addSeparator();
        QAction* upcoming = menu.addAction(to_qstring(GBK("删除即将实施")));
        QAction* abolished = menu.addAction(to_qstring(GBK("删除已废止")));
        menu.addSeparator();
        const int row = 超级列表框1->indexAt(at).row();
        QAction* history = menu.addAction(to_qstring(GBK("查看历史")));
        history->setEnabled(list_model->store().valid_row(row));
        QMenu* schedules = menu.addMenu(to_qstring(GBK("定期复查")));
        QAction* listed = schedules->addAction(to_qstring(GBK("查看全部")));
        QAction* add = schedules->addAction(to_qstring(GBK("每 30 天复查本清单")));
        QAction* remove = schedules->addAction(to_qstring(GBK("取消本清单的定期复查")));
        // Only a list read from a file can be read again by the timer.
        add->setEnabled(!list_file.empty());
        remove->setEnabled(!list_file.empty());
        QAction* chosen = menu.exec(超级列表框1->viewport()->mapToGlobal(at));
        if (chosen == history) show_history(row);
        if (chosen == listed) show_schedules();
        if (chosen == add) add_schedule();
        if (chosen == remove) remove_schedule();
        if (chosen == paste && on_paste) on_paste();
        if (chosen == upcoming && on_delete_rows)
            on_delete_rows(stdcheck::status_text(stdcheck::Status::kUpcoming));
        if (chosen == abolished && on_delete_rows)
            on_delete_rows(stdcheck::status_text(stdcheck::Status::kAbolished));
    });
    setAcceptDrops(true);
    // The edit boxes take dropped text; a dropped file is an import wherever
    // it lands, never its path typed into a box.
    for (QWidget* edit : {static_cast<QWidget*>(编辑框1), static_cast<QWidget*>(编辑框2),
                          static_cast<QWidget*>(编辑框3)}) {
        edit->installEventFilter(this);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(edit))
            area->viewport()->installEventFilter(this);
    }

    // The speed's range, where the user types it.
    const QString speed_hint =
        to_qstring(GBK("同时进行的行数，1 到 ") + text::int_to_text(stdcheck::kMaxSpeed) +
                   GBK("；查询逐个进行，再快只会多占内存"));
    编辑框3->setToolTip(speed_hint);
    标签4->setToolTip(speed_hint);

    auto* progress_timer = new QTimer(this);
    connect(progress_timer, &QTimer::timeout, this, &MainWindow::show_progress);
    progress_timer->start(kProgressIntervalMs);
    show_progress();

    // Enter in the 查询 box runs the query; a query already running has its
    // button disabled, and a disabled button takes no click.
    connect(编辑框1, &QLineEdit::returnPressed, 按钮1, &QPushButton::click);

    通用对话框1.initial_directory = documents_folder();
    save_dialog.suggested_path = documents_folder() / "查询结果.xlsx";

    for (int tab = 0; tab < 选择夹1->count(); ++tab)
        选择夹1->widget(tab)->installEventFilter(this);  // laid out at each size it takes
    选择夹1->setCurrentIndex(0);
    fit_to_window();
    stretch_last_column();
}

MainWindow::~MainWindow() {
    teardown();
}

void MainWindow::teardown() {
    if (destroyed_) return;
    destroyed_ = true;
    // The list goes with the window: from now on no task reads or writes it.
    list->detach();
    if (on_will_be_destroyed) on_will_be_destroyed();
}

void MainWindow::show_history(int row) {
    if (!list_model->store().valid_row(row)) return;
    const std::string number =
        text::gbk_to_utf8(list_model->store().cell(row, stdcheck::kColumnNumber));
    const stdcheck::CheckHistory history =
        stdcheck::check_history(answer_store.get(), number, false);
    QStringList lines;
    for (const std::string& line : history.lines)
        lines << QString::fromStdString(line);
    show_lines(this, to_qstring(GBK("查看历史：")) + QString::fromStdString(history.number), lines);
}

void MainWindow::show_schedules() {
    QStringList lines;
    for (const std::string& line : stdcheck::schedule_lines())
        lines << QString::fromStdString(line);
    show_lines(this, to_qstring(GBK("定期复查")), lines);
}

void MainWindow::add_schedule() {
    if (list_file.empty()) return;
    stdcheck::ScheduleCommand command;
    command.file = list_file.string();
    command.every = "30d";
    // Each run asks as this window does: its site, store and age, and the
    // sheets the list was read from.
    if (runtime) command.host = text::gbk_to_utf8(runtime->site().host());
    if (answer_store) command.store = answer_store->path();
    command.max_age = store::max_age_text(max_age);
    if (imported_table) {
        for (const stdcheck::RegisterSheet& sheet : imported_table->sheets)
            command.sheets.push_back(sheet.name);
    }
    const stdcheck::ScheduleOutcome outcome = stdcheck::add_schedule(command);
    say(QString::fromStdString(outcome.message));
}

void MainWindow::remove_schedule() {
    if (list_file.empty()) return;
    say(QString::fromStdString(stdcheck::remove_schedule(list_file.string()).message));
}

void MainWindow::show_site() {
    if (!runtime) return;
    site_label->setText(to_qstring(GBK("网站：") + runtime->site().host() +
                                   (site_given ? GBK("（仅本次）") : text::Text())));
    site_label->setToolTip(
        to_qstring(site_given ? GBK("启动时由 --host 或 STDCHECK_HOST 指定，只用于这一次；"
                                    "“设置…”可改用别的网站并保存")
                              : GBK("查询的网站；“设置…”可更改")));
}

void MainWindow::say(const QString& message, int ms) {
    状态栏1->showMessage(message, ms);
}

void MainWindow::mark_exported() {
    exported_at_ = list_model->changes();
}

bool MainWindow::has_unexported_results() const {
    if (exported_at_ == list_model->changes()) return false;
    const auto& rows = list_model->store().rows();
    return std::any_of(rows.begin(), rows.end(),
                       [](const stdcheck::Row& r) { return r.status != stdcheck::Status::kNone; });
}

QString MainWindow::close_question() const {
    if (runtime && runtime->runs().progress().running)
        return to_qstring(GBK("批量查询还在进行，关闭窗口会停止查询。确定关闭吗？"));
    if (has_unexported_results())
        return to_qstring(GBK("查询结果还没有导出，关闭窗口后将丢失。确定关闭吗？"));
    return {};
}

stdcheck::BatchOptions MainWindow::batch_options() const {
    stdcheck::BatchOptions options;
    options.store = answer_store;
    options.max_age = max_age;
    options.retries = retries;
    return options;
}

void MainWindow::show_progress() {
    const stdcheck::BatchProgress running =
        runtime ? runtime->runs().progress() : stdcheck::BatchProgress{};
    if (!running.running && idle_counts_at_ != list_model->changes()) {
        idle_counts_ = stdcheck::list_progress(list_model->store().rows());
        idle_counts_at_ = list_model->changes();
    }
    if (changed_rows_at_ != list_model->changes()) {
        changed_rows_ = stdcheck::changed_row_count(list_model->store().rows());
        changed_rows_at_ = list_model->changes();
    }
    text::Text line = stdcheck::progress_line(running.running ? running : idle_counts_);
    const bool paused = running.running && runtime && runtime->pool().paused != 0;
    if (paused) line = GBK("已暂停　") + line;
    progress_label->setText(to_qstring(line));
    // The legend says what a changed row's colour means, while there is one.
    if (changed_rows_ > 0)
        legend_label->setText(to_qstring(GBK("较上次变化 ") + text::int_to_text(changed_rows_)));
    legend_label->setVisible(changed_rows_ > 0);
    // A store that failed during a run says so once; the batch went on without it.
    if (answer_store) {
        if (const std::string why = answer_store->take_message(); !why.empty())
            say(QString::fromStdString(why));
    }
    // A new run clears the pool's pause; the button follows.
    if (!running.running || !runtime || runtime->pool().paused == 0) {
        按钮7->setText(to_qstring(GBK("暂停")));
    }
}

void MainWindow::fit_to_window() {
    选择夹1->setGeometry(kFormTabControl.x(), kFormTabControl.y(), width() - kFormTabControl.x(),
                         height() - kStatusBarHeight - kFormTabControl.y());
    状态栏1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    // A page that is not shown is laid out when it is, at the size it then has.
    if (QWidget* page = 选择夹1->currentWidget(); page && page->isVisible()) lay_out_page(page);
}

void MainWindow::lay_out_page(QWidget* page) {
    // The page is the tab control less its tab bar, which is taller under some
    // styles than the form allowed for; what lies beyond the written size
    // grows the report box and the list.
    const int grown_x = std::max(0, 选择夹1->width() - kFormTabControl.width());
    const int grown_y = 选择夹1->height() - kFormTabControl.height();
    const int right = page->width() - kPageMargin;
    const int bottom = page->height();
    const int tab = 选择夹1->indexOf(page);

    const FormControl& report = form_control("编辑框2");
    const FormControl& list_form = form_control("超级列表框1");
    // The form's places stand where they fit; the rest go, in the form's
    // order, into rows from the list's place down.
    int flow_x = kPageMargin + 1;
    int flow_y = list_form.y;
    bool flowed = false;
    for (const FormControl& c : kForm) {
        if (c.tab != tab || c.kind == ControlKind::kList || c.name == report.name) continue;
        auto* w = page->findChild<QWidget*>(
            QString::fromUtf8(c.name.data(), static_cast<int>(c.name.size())));
        if (w == nullptr) continue;
        if (c.x + c.width <= right) {
            w->setGeometry(c.x, c.y, c.width, c.height);
            continue;
        }
        if (flowed && flow_x + c.width > right) {
            flow_x = kPageMargin + 1;
            flow_y += kFlowRowHeight;
        }
        w->setGeometry(flow_x, flow_y, c.width, c.height);
        flow_x += c.width + kFlowGap;
        flowed = true;
    }

    if (tab == report.tab) {
        编辑框2->setGeometry(report.x, report.y,
                             at_least(std::min(report.width + grown_x, right - report.x)),
                             at_least(std::min(report.height + std::max(0, grown_y),
                                               bottom - report.y - kPageMargin)));
    }
    if (tab == list_form.tab) {
        // The list keeps its place and gives up only as much height as it takes
        // to stay whole, scroll bar included; it scrolls for what it cannot show.
        const int top = flowed ? flow_y + kFlowRowHeight : list_form.y;
        超级列表框1->setGeometry(list_form.x, top,
                                 at_least(std::min(list_form.width + grown_x, right - list_form.x)),
                                 at_least(std::min(list_form.height + grown_y, bottom - top)));
    }
}

void MainWindow::stretch_last_column() {
    int last = -1;
    for (int c = 0; c < list_model->columnCount(); ++c) {
        if (!超级列表框1->isColumnHidden(c)) last = c;
    }
    if (last < 0) return;
    // A column that was last before the place column was shown goes back to its width.
    const int before = std::exchange(stretched_column_, last);
    if (before >= 0 && before != last) 超级列表框1->setColumnWidth(before, column_width(before));
    int others = 0;
    for (int c = 0; c < last; ++c) {
        if (!超级列表框1->isColumnHidden(c)) others += 超级列表框1->columnWidth(c);
    }
    const int width = std::max(column_width(last), 超级列表框1->viewport()->width() - others);
    if (超级列表框1->columnWidth(last) != width) 超级列表框1->setColumnWidth(last, width);
}

void MainWindow::fit_to_screen(const QRect& available) {
    // The frame the window manager draws around the window, once it has one.
    const QSize frame = frameGeometry().size() - size();
    const QSize fitted = size().boundedTo(available.size() - frame).expandedTo(minimumSize());
    if (fitted != size()) resize(fitted);
    QRect outer(frameGeometry().topLeft(), fitted + frame);
    if (outer.right() > available.right()) outer.moveRight(available.right());
    if (outer.bottom() > available.bottom()) outer.moveBottom(available.bottom());
    if (outer.left() < available.left()) outer.moveLeft(available.left());
    if (outer.top() < available.top()) outer.moveTop(available.top());
    if (outer.topLeft() != frameGeometry().topLeft()) move(outer.topLeft());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_to_window();
}

bool MainWindow::event(QEvent* event) {
    // The pool serves events after every task launch and every list call, so
    // each row a batch or filter changes would repaint the whole window. One
    // frame per 16 ms is plenty: a sooner update request is taken up again at
    // the next frame, and input is served as it comes.
    constexpr int kFrameMs = 16;
    if (event->type() == QEvent::UpdateRequest) {
        if (since_paint_.isValid() && since_paint_.elapsed() < kFrameMs) {
            if (!paint_deferred_) {
                paint_deferred_ = true;
                QTimer::singleShot(
                    kFrameMs - static_cast<int>(since_paint_.elapsed()), this, [this] {
                        paint_deferred_ = false;
                        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
                    });
            }
            return true;
        }
        since_paint_.start();
    }
    return QWidget::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fit_to_window();
}

std::pair<int, int> MainWindow::hit_test(int x, int y) const {
    stdcheck::HitTestInfo info;
    info.x = x;
    info.y = y;
    list_sub_item_hit_test(control_handle(超级列表框1), info);
    return {info.row, info.column};
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!destroyed_) {
        if (const QString question = close_question();
            !question.isEmpty() && !confirm(this, question)) {
            event->ignore();
            return;
        }
    }
    teardown();
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!dropped_file(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = dropped_file(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    if (on_file_dropped) on_file_dropped(path);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == 超级列表框1->viewport()) stretch_last_column();
        for (int tab = 0; tab < 选择夹1->count(); ++tab) {
            if (watched == 选择夹1->widget(tab)) lay_out_page(选择夹1->widget(tab));
        }
    }
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
        event->type() == QEvent::Drop) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (watched != this && drag->mimeData()->hasUrls()) {
            if (event->type() == QEvent::Drop) {
                dropEvent(drag);
            } else if (!dropped_file(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            return true;
        }
    }
    if (watched == 超级列表框1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        if (on_paste) on_paste();
        return true;
    }
    if (watched == 超级列表框1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && on_list_double_click) {
            const QPoint p = mouse->position().toPoint();
            on_list_double_click(p.x(), p.y());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace app
