#include "app/startup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop_notifier.h"
#include "app/list_actions.h"
#include "app/main_window.h"
#include "app/qt_event_pump.h"
#include "app/qt_text.h"
#include "app/sheet_choice.h"
#include "app/site_settings.h"
#include "app/title_choice.h"
#include "app/translations.h"
#include "app/window_state.h"
#include "batch/list_lock.h"
#include "batch/statuses.h"
#include "cli/command_line.h"
#include "files/extension.h"
#include "handlers/batch_check.h"
#include "handlers/cell_copy.h"
#include "handlers/export_list.h"
#include "handlers/import.h"
#include "handlers/row_filters.h"
#include "handlers/single_query.h"
#include "http/request_object.h"
#include "lookup/search.h"
#include "pool/worker_pool.h"
#include "store/clock.h"
#include "text/codepage.h"
#include "text/gbk.h"

namespace app {

namespace {

[[noreturn]] void end_process(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

void cannot_open_window(const std::string& reason) {
    std::fprintf(stderr,
                 "stdcheck: 无法打开窗口：%s；stdcheck query 和 stdcheck batch 不用窗口也能运行\n",
                 reason.c_str());
}

// Qt ends the process with abort() when no platform plugin can start (a
// display that cannot be reached, say). While the application starts, its
// messages are held back: on that failure the user gets one line that says
// why, with exit code 1; otherwise they are shown as Qt would have.
QStringList& held_messages() {
    static QStringList held;
    return held;
}

void hold_qt_message(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        held_messages().append(message);
        return;
    }
    // The warning before the failure says what went wrong ("could not connect
    // to display :1"); the failure itself only that no plugin could start.
    QString reason = held_messages().isEmpty() ? message : held_messages().last();
    reason = reason.section(QLatin1Char('\n'), 0, 0).section(QStringLiteral(". "), 0, 0).trimmed();
    if (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
    cannot_open_window(reason.toStdString());
    end_process(1);
}

// A speed above the cap runs at the cap; the window says so.
void tell_if_speed_capped(MainWindow& window) {
    const text::Text typed = stdcheck::get_control_text(window.edit3);
    if (text::text_to_int(typed) > stdcheck::kMaxSpeed) {
        window.say(to_qstring(GBK("速度最多为 ") + text::int_to_text(stdcheck::kMaxSpeed) +
                              GBK("，按 ") + text::int_to_text(stdcheck::kMaxSpeed) +
                              GBK(" 查询")));
    }
}

// Says in one line what an import came to; a cancel says nothing.
void tell_import(MainWindow& window, const stdcheck::ImportOutcome& outcome) {
    if (!outcome.asked) return;
    if (outcome.rows > 0) {
        window.list_file = outcome.file;
        window.imported_table = outcome.table;
        // A Word document is handed back with comments: 写回原文.
        const bool document =
            outcome.table && stdcheck::lowered_extension(outcome.table->path) == "docx";
        if (auto* write_back = window.按钮9->findChild<QAction*>(QStringLiteral("写回")))
            write_back->setText(
                to_qstring(document ? GBK("写回原文（加批注）…") : GBK("写回原表…")));
    }
    if (!outcome.error.empty()) {
        window.say(to_qstring(GBK("导入失败，列表未改动：")) +
                   QString::fromStdString(outcome.error));
    } else if (outcome.no_numbers) {
        window.say(to_qstring(GBK("没有找到标准编号，列表未改动")));
    } else {
        QString said =
            to_qstring(GBK("已导入 ") + text::int_to_text(outcome.rows) + GBK(" 个标准编号"));
        if (!outcome.skipped.empty())
            said += QStringLiteral("；") + QString::fromStdString(outcome.skipped);
        if (!outcome.cannot_write_back.empty())
            said += to_qstring(GBK("；不能写回原表：")) +
                    QString::fromStdString(outcome.cannot_write_back);
        window.say(said);
    }
}

// A batch's counts take the status bar from its first row: what was said
// before it is over.
void begin_batch(MainWindow& window) {
    window.checked_at = store::unix_now();
    window.状态栏1->clearMessage();
    tell_if_speed_capped(window);
}

// Import and export start where the user went last with either: the list
// usually comes from, and its results go to, the same folder.
void share_folder_with_export(MainWindow& window) {
    const std::filesystem::path& folder = window.通用对话框1.initial_directory;
    if (!folder.empty())
        window.save_dialog.suggested_path = folder / window.save_dialog.suggested_path.filename();
}
void share_folder_with_import(MainWindow& window) {
    if (window.save_dialog.file_name.has_parent_path())
        window.通用对话框1.initial_directory = window.save_dialog.file_name.parent_path();
}

// 设置: the site the window asks, changed and kept when the user changes it.
void change_site(MainWindow& window) {
    if (!window.runtime) return;
    const std::string current = text::gbk_to_utf8(window.runtime->site().host());
    const QString note =
        to_qstring(window.site_given
                       ? GBK("现在的网站是启动时指定的（--host 或 STDCHECK_HOST），只用于这一次；"
                             "在这里改的会保存，以后每次启动都用")
                       : GBK("改后保存，以后每次启动都用"));
    const std::optional<std::string> chosen = choose_site(&window, current, note);
    if (!chosen) return;
    // The site shown, accepted as it was, is no change: a demo's port is not
    // kept that way. The public site is, as it forgets a kept choice.
    if (*chosen == current && *chosen != lookup::Site::kPublicHost) return;
    keep_chosen_site(window, *chosen);
    window.say(to_qstring(GBK("查询网站改为 ")) + QString::fromStdString(*chosen),
               MainWindow::kBriefMessageMs);
}

// Wires the window's events to their handlers.
void bind_window(MainWindow& window) {
    window.on_created = [] { stdcheck::create_list_lock(); };
    QObject::connect(window.settings_button, &QToolButton::clicked, &window,
                     [&window] { change_site(window); });
    QObject::connect(window.按钮1, &QPushButton::clicked, &window, [&window] {
        // The window serves events while the lookup runs; a second query
        // meanwhile would write into the same report.
        window.按钮1->setEnabled(false);
        stdcheck::run_single_query(
            *window.runtime, window.edit1, window.edit2, [&window] { return window.closed(); },
            false,
            [&window](const std::vector<stdcheck::TitleMatch>& matches) {
                return choose_title_match(&window, matches);
            },
            window.batch_options());
        if (!window.closed()) window.按钮1->setEnabled(true);
    });
    QObject::connect(window.按钮2, &QPushButton::clicked, &window, [&window] {
        // Over a list with rows it asks first, as a drop and a paste do.
        const stdcheck::ImportOutcome outcome = stdcheck::import_number_list(
            window.通用对话框1, *window.list, false,
            [&window] { return agree_to_replace_list(window, GBK("导入的清单")); },
            [&window](const std::vector<stdcheck::SheetSummary>& sheets) {
                return choose_sheets(&window, sheets);
            });
        if (outcome.asked) share_folder_with_export(window);
        tell_import(window, outcome);
    });
    // A drop or a paste can come by accident: over a list it asks first, and
    // only once the new rows are known, so a text without numbers asks nothing.
    window.on_file_dropped = [&window](const QString& path) {
        tell_import(window,
                    stdcheck::import_list_file(
                        QFile::encodeName(path).toStdString(), *window.list, false,
                        [&window] { return agree_to_replace_list(window, GBK("拖入的文件")); },
                        [&window](const std::vector<stdcheck::SheetSummary>& sheets) {
                            return choose_sheets(&window, sheets);
                        }));
    };
    window.on_paste = [&window] {
        const QByteArray pasted = QGuiApplication::clipboard()->text().toUtf8();
        tell_import(window, stdcheck::paste_numbers(
                                {pasted.constData(), static_cast<std::size_t>(pasted.size())},
                                *window.list, false, [&window] {
                                    return agree_to_replace_list(window, GBK("粘贴的内容"));
                                }));
    };
    QObject::connect(window.按钮3, &QPushButton::clicked, &window, [&window] {
        begin_batch(window);
        stdcheck::start_batch_check(*window.runtime, window.edit3, window.list,
                                    window.batch_options());
    });
    QObject::connect(window.按钮10, &QPushButton::clicked, &window, [&window] {
        begin_batch(window);
        // Every row asked of the site again; the answers still go to the store.
        stdcheck::BatchOptions options = window.batch_options();
        options.max_age = std::chrono::seconds(0);
        stdcheck::start_batch_check(*window.runtime, window.edit3, window.list, options);
    });
    QObject::connect(window.按钮6, &QPushButton::clicked, &window,
                     [&window] { stdcheck::stop_batches(*window.runtime); });
    QObject::connect(window.按钮7, &QPushButton::clicked, &window, [&window] {
        if (window.runtime->pool().paused == 0) {
            stdcheck::pause_batches(*window.runtime);
            window.按钮7->setText(to_qstring(GBK("继续")));
        } else {
            stdcheck::resume_batches(*window.runtime);
            window.按钮7->setText(to_qstring(GBK("暂停")));
        }
    });
    QObject::connect(window.按钮9, &QPushButton::clicked, &window, [&window] {
        const stdcheck::ExportOutcome done =
            stdcheck::export_list(window.save_dialog, *window.list, window.list_file);
        if (!done.asked) return;
        share_folder_with_import(window);
        if (done.error.empty()) {
            window.mark_exported();
            window.say(to_qstring(GBK("已导出 ") + text::int_to_text(done.rows) + GBK(" 行：")) +
                       QString::fromStdString(done.path));
        } else {
            window.say(to_qstring(GBK("导出失败：")) + QString::fromStdString(done.error));
        }
    });
    // 写回原表 beside the plain export: on 导出's right-click menu, while the
    // list came from a table.
    auto* write_back = new QAction(to_qstring(GBK("写回原表…")), window.按钮9);
    write_back->setObjectName(QStringLiteral("写回"));
    window.按钮9->addAction(write_back);
    window.按钮9->setContextMenuPolicy(Qt::ActionsContextMenu);
    // 查新报告 beside them: the list's report, to print or send.
    auto* report = new QAction(to_qstring(GBK("查新报告…")), window.按钮9);
    window.按钮9->addAction(report);
    window.按钮9->setToolTip(to_qstring(
        GBK("右键：写回原表（从表格导入时）或写回原文（从 Word 文档导入时）、查新报告")));
    QObject::connect(report, &QAction::triggered, &window, [&window] {
        const std::int64_t checked_at =
            window.checked_at != 0 ? window.checked_at : store::unix_now();
        const stdcheck::ExportOutcome done = stdcheck::export_report(
            window.save_dialog, *window.list, window.list_file, checked_at,
            window.runtime ? text::gbk_to_utf8(window.runtime->site().host()) : std::string());
        if (!done.asked) return;
        share_folder_with_import(window);
        if (done.error.empty()) {
            window.say(
                to_qstring(GBK("已写查新报告（") + text::int_to_text(done.rows) + GBK(" 行）：")) +
                QString::fromStdString(done.path));
        } else {
            window.say(to_qstring(GBK("查新报告未写成：")) + QString::fromStdString(done.error));
        }
    });
    QObject::connect(write_back, &QAction::triggered, &window, [&window] {
        if (!window.imported_table) {
            window.say(
                to_qstring(GBK("写回原表：清单不是从 .xlsx、.csv、.tsv 表格或 .docx 文档导入的")));
            return;
        }
        const stdcheck::ExportOutcome done =
            stdcheck::write_back_register(window.save_dialog, *window.list, window.imported_table);
        if (!done.asked) return;
        if (done.error.empty()) {
            window.mark_exported();  // the results are in the user's own table now
            window.say(to_qstring(GBK("已写回 ") + text::int_to_text(done.rows) + GBK(" 行：")) +
                       QString::fromStdString(done.path +
                                              (done.note.empty() ? "" : "（" + done.note + "）")));
        } else {
            window.say(to_qstring(GBK("写回失败：")) + QString::fromStdString(done.error));
        }
    });
    QObject::connect(window.按钮8, &QPushButton::clicked, &window, [&window] {
        begin_batch(window);
        stdcheck::recheck_unknown_rows(*window.runtime, window.edit3, window.list,
                                       window.batch_options());
    });
    QObject::connect(window.按钮4, &QPushButton::clicked, &window,
                     [&window] { delete_rows_asking(window, stdcheck::status_current_edition()); });
    QObject::connect(window.按钮5, &QPushButton::clicked, &window,
                     [&window] { delete_rows_asking(window, stdcheck::status_newer_edition()); });
    QObject::connect(window.按钮11, &QPushButton::clicked, &window,
                     [&window] { delete_rows_asking(window, stdcheck::status_unknown()); });
    window.on_delete_rows = [&window](const text::Text& status) {
        delete_rows_asking(window, status);
    };
    window.on_list_double_click = [&window](int x, int y) {
        stdcheck::copy_cell_to_clipboard(
            *window.list,
            [&window](stdcheck::HitTestInfo& info) {
                list_sub_item_hit_test(control_handle(window.超级列表框1), info);
            },
            x, y);
        say_copied(window, QGuiApplication::clipboard()->text());
    };
    window.on_will_be_destroyed = [&window] {
        // First no task may start or look up for a list that is gone, and
        // back-off waits end at once; then a task that was waiting for the
        // lock finds the run stopped and skips its lookup.
        if (window.runtime) stdcheck::stop_batches(*window.runtime);
        stdcheck::delete_list_lock();
    };
}

}  // namespace

std::string window_unavailable_reason(const std::function<const char*(const char*)>& env) {
    auto set = [&env](const char* name) {
        const char* v = env(name);
        return v != nullptr && *v != '\0';
    };
    // A platform named outright (offscreen, vnc, ...) needs no display server.
    if (set("QT_QPA_PLATFORM")) return {};
    if (set("DISPLAY") || set("WAYLAND_DISPLAY")) return {};
    return "没有显示器（未设置 DISPLAY）";
}

std::unique_ptr<MainWindow> start_program(const std::string& host) {
    // The window makes and deletes list_lock with itself.
    auto runtime = std::make_unique<stdcheck::Runtime>(
        stdcheck::Runtime::Options{std::make_shared<QtEventPump>(), host, false});
    stdcheck::set_clipboard(&set_system_clipboard_text);
    auto window = std::make_unique<MainWindow>();
    window->runtime = std::move(runtime);
    window->site_given = !host.empty();
    window->show_site();
    bind_window(*window);
    window->show();
    window->on_created();
    return window;
}

void finish_program(std::unique_ptr<MainWindow> window) {
    // Its will-be-destroyed event ran at the close; its runtime goes with it,
    // while tasks still running keep the pool and the site they hold.
    window.reset();
}

[[noreturn]] void run(int argc, char** argv, const stdcheck::WindowOptions& options) {
    if (argc > 1) end_process(stdcheck::run_command_line(argc, argv, {}, desktop_notifier()));

    const std::string unavailable =
        window_unavailable_reason([](const char* name) { return std::getenv(name); });
    if (!unavailable.empty()) {
        cannot_open_window(unavailable);
        end_process(1);
    }
    qInstallMessageHandler(&hold_qt_message);
    QApplication application(argc, argv);
    qInstallMessageHandler(nullptr);
    // The desktop entry the package installs: its name and icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.stdcheck.stdcheck"));
    install_qt_translations(application);
    for (const QString& message : held_messages())
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    held_messages().clear();
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    auto window = start_program(options.host);
    restore_window_settings(*window, options);
    // The written size where the screen has room, else the room it has.
    if (const QScreen* screen = window->screen())
        window->fit_to_screen(screen->availableGeometry());
    apply_start_options(*window, options);
    open_answer_store(*window, options);
    QApplication::exec();
    save_window_settings(*window);
    finish_program(std::move(window));

    // Tasks still running end with the process: nothing waits for them, and
    // neither the application nor any static object is torn down under them.
    end_process(0);
}

}  // namespace app
