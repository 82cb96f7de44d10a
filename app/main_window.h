// The main window: a tab control with the single query ("查询") and the batch
// list ("批量查询"). Every control keeps its form name as its objectName and
// as its member name.
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/list_model.h"
#include "app/qt_controls.h"
#include "app/window_list.h"
#include "batch/batch_run.h"
#include "batch/runtime.h"
#include "export/register_file.h"
#include "store/max_age.h"
#include "store/store.h"

namespace app {

class MainWindow final : public QWidget {
    Q_OBJECT
  public:
    MainWindow();
    ~MainWindow() override;

    QTabWidget* 选择夹1;
    QLabel* 标签1;
    QLineEdit* 编辑框1;
    QPushButton* 按钮1;
    QPlainTextEdit* 编辑框2;
    QLabel* 标签2;
    QLabel* 标签3;
    QPushButton* 按钮2;
    QPushButton* 按钮3;
    QPushButton* 按钮4;
    QPushButton* 按钮5;
    QLabel* 标签4;
    QLineEdit* 编辑框3;
    QLabel* 标签5;
    QPushButton* 按钮6;   // 停止
    QPushButton* 按钮7;   // 暂停 / 继续
    QPushButton* 按钮8;   // 重查未知
    QPushButton* 按钮9;   // 导出
    QPushButton* 按钮10;  // 重新查询全部（不用本地记录）
    QPushButton* 按钮11;  // 删除未知
    QTableView* 超级列表框1;
    ListModel* list_model;
    // Under the tab control: one-line messages; on its right the batch's
    // progress, the legend of a changed row's colour (shown while a row has
    // changed), the site asked and the 设置 button that changes it.
    QStatusBar* 状态栏1;
    QLabel* progress_label;
    QLabel* legend_label;
    QLabel* site_label;
    QToolButton* settings_button;

    QtEditBox edit1;
    QtEditBox edit2;
    QtEditBox edit3;
    QtFileDialog 通用对话框1;
    QtSaveDialog save_dialog;
    // Shared with the tasks, which may outlive the window; detached at the close.
    std::shared_ptr<WindowList> list;
    // The file the list was last imported from; empty after a paste. 导出
    // refuses to write over it.
    std::filesystem::path list_file;

    // The program's pool, runs and site, made at start-up (none in a window
    // built without it, as the form's tests do); released with the window.
    std::unique_ptr<stdcheck::Runtime> runtime;
    // The table or Word document the list was last imported from, for 写回原表
    // (写回原文 for a document); none after a text list, a PDF or web page, or
    // a paste.
    std::optional<stdcheck::RegisterSource> imported_table;
    // When the list's last batch began (Unix seconds), for the 查新报告; 0
    // before any.
    std::int64_t checked_at = 0;

    // What every batch the window starts runs with: the local answer store
    // (none until one is opened), the age a kept answer may have, the tries.
    std::shared_ptr<store::Store> answer_store;
    std::chrono::seconds max_age = store::kDefaultMaxAge;
    int retries = stdcheck::kDefaultRetries;
    stdcheck::BatchOptions batch_options() const;
    // The site was named at start-up (--host, STDCHECK_HOST): asked this run only.
    bool site_given = false;
    // Shows the site the window asks on the status bar.
    void show_site();

    // The sub-item hit test: row and column under a point of the list's
    // viewport; row -1 below the last row.
    std::pair<int, int> hit_test(int x, int y) const;

    // How long a one-line message stays: the outcome of an action / a note
    // that only confirms what the user just did.
    static constexpr int kMessageMs = 15000;
    static constexpr int kBriefMessageMs = 3000;
    // Says something in one line on the status bar for a while (UTF-8 or GBK
    // callers convert first).
    void say(const QString& message, int ms = kMessageMs);
    // Shows the batch's progress, or the list's counts when no batch runs.
    void show_progress();

    // 查看历史: every kept check of the number in `row`, in a box.
    void show_history(int row);
    // 定期复查: the schedules in a box; the list's own file scheduled every
    // 30 days, or its schedule removed, said on the status bar.
    void show_schedules();
    void add_schedule();
    void remove_schedule();

    // Held within `available` (a screen's free area, panels left out): smaller
    // and moved as far as it takes, never below the minimum size; a window
    // that fits is left as it is.
    void fit_to_screen(const QRect& available);
    // The smallest size the window takes; every control stays reachable down to it.
    static constexpr QSize kMinimumSize{640, 440};

    // The list as it stands has been written out: a close from now on loses
    // nothing until the list changes again.
    void mark_exported();
    // Rows with a result that changed since the last export.
    bool has_unexported_results() const;

    // True from the close on.
    bool closed() const { return destroyed_; }

    // Run once: after the window and its controls exist / as it is about to go.
    std::function<void()> on_created;
    std::function<void()> on_will_be_destroyed;
    // A left-button double-click in the list's client area: x, y, modifier keys
    // (1 Ctrl, 2 Shift, 4 Alt).
    std::function<void(int, int)> on_list_double_click;
    // A file dropped on the window (its local path), and Ctrl+V or 粘贴 in the list.
    std::function<void(const QString&)> on_file_dropped;
    std::function<void()> on_paste;
    // The list's menu: removes the rows showing a status (GBK) the form has no button for.
    std::function<void(const text::Text&)> on_delete_rows;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // The close and the destruction both end here; it runs once.
    void teardown();
    // Places what follows the window's size: the tab control and the status
    // bar fill it; the list and the report box take what the window has
    // beyond the form's size, and give up room below it.
    void fit_to_window();
    // A tab page at its size: the form's places where they fit, the
    // controls that do not in a row of their own above the list.
    void lay_out_page(QWidget* page);
    // The last shown column takes the list's width beyond the others, never
    // less than its own.
    void stretch_last_column();
    int stretched_column_ = -1;
    // Why a close needs the user's word ("" when it does not).
    QString close_question() const;
    QElapsedTimer since_paint_;
    // The list's counts as last shown, and the change they were taken at:
    // an idle window does not walk a long list four times a second.
    stdcheck::BatchProgress idle_counts_;
    std::uint64_t idle_counts_at_ = UINT64_MAX;
    // Rows with a change note, counted at the change the list was at.
    int changed_rows_ = 0;
    std::uint64_t changed_rows_at_ = UINT64_MAX;
    std::uint64_t exported_at_ = UINT64_MAX;
    bool paint_deferred_ = false;
    bool destroyed_ = false;
};

}  // namespace app
