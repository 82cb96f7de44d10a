/*
 * Backs the batch list's actions that ask or report: deleting rows by status, agreeing to replace
 * the list, and naming a copied cell, each speaking on the window's status bar. Questions go
 * through confirm(), so tests answer them by its seam.
 */
#include "app/list_actions.h"

#include <algorithm>

#include "app/confirm.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "handlers/row_filters.h"
#include "text/gbk.h"

namespace app {

namespace {

// A copied cell is named on the status bar up to this many characters.
constexpr int kCopiedShownChars = 40;

// Compares each row's status cell with the text exactly; zero for an empty store.
int rows_with_status(const MainWindow& window, const text::Text& status) {
    const auto& rows = window.list_model->store().rows();
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&status](const auto& r) {
        return r.cell(stdcheck::kColumnStatus) == status;
    }));
}

}  // namespace

void delete_rows_asking(MainWindow& window, const text::Text& status) {
    const QString shown = QStringLiteral("“") + to_qstring(status) + QStringLiteral("”");
    const int matching = rows_with_status(window, status);
    if (matching == 0) {
        window.say(to_qstring(GBK("没有")) + shown + to_qstring(GBK("的行")));
        return;
    }
    if (!confirm(&window, to_qstring(GBK("删除 ") + text::int_to_text(matching) + GBK(" 行")) +
                              shown + QStringLiteral("？"))) {
        return;
    }
    // A batch may still be writing statuses: what went is counted afterwards.
    const int before = stdcheck::list_row_count(*window.list);
    stdcheck::delete_rows_with_status(window.runtime->shared_pool(), window.list, status);
    const int deleted = before - stdcheck::list_row_count(*window.list);
    window.say(to_qstring(GBK("已删除 ") + text::int_to_text(deleted) + GBK(" 行")) + shown);
}

bool agree_to_replace_list(MainWindow& window, const text::Text& with_what) {
    const int rows = stdcheck::list_row_count(*window.list);
    // An empty list is replaced without asking, since the short-circuit reaches confirm() only
    // when rows exist.
    return rows == 0 || confirm(&window, to_qstring(GBK("用") + with_what + GBK("替换列表中的 ") +
                                                    text::int_to_text(rows) + GBK(" 行吗？")));
}

void say_copied(MainWindow& window, const QString& copied) {
    // simplified() folds line breaks and runs of spaces into single spaces so a multi-line cell
    // fits the bar; a 50-character cell shows its first 40 and an ellipsis.
    QString shown = copied.simplified();
    if (shown.isEmpty()) {
        shown = to_qstring(GBK("（空白）"));
    } else if (shown.size() > kCopiedShownChars) {
        shown = shown.left(kCopiedShownChars) + QStringLiteral("…");
    }
    window.say(to_qstring(GBK("已复制：")) + shown, MainWindow::kBriefMessageMs);
}

}  // namespace app
