/*
 * Adapts Qt widgets to the stdcheck control interfaces: edit boxes over a single- or multi-line
 * widget, open and save file dialogs, the system clipboard and a table hit test. Each dialog first
 * checks its own function-local seam, and when one is set, the seam answers with a path or nullopt
 * and no window opens. Text crosses as GBK Text through to_qstring and from_qstring, and the
 * multi-line box trades CR LF for LF on the way in and back again on the way out. A dialog's ask()
 * reads initial_directory or suggested_path and, only when a path was chosen, writes file_name
 * through QFile's encoding and returns true.
 */
#include "app/qt_controls.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTextCursor>

#include "app/qt_text.h"

namespace app {

namespace {

// A function-local static is built on first use, so setting or reading the seam never depends on
// static initialization order; it stays empty until set_file_dialog_seam fills it.
FileDialogSeam& file_dialog_seam() {
    static FileDialogSeam seam;
    return seam;
}

SaveDialogSeam& save_dialog_seam() {
    static SaveDialogSeam seam;
    return seam;
}

// A path between Qt and the file system goes by the file system's own
// encoding, as QFile does, never through the window's GBK texts.
QString shown_path(const std::filesystem::path& path) {
    // QFile::decodeName and encodeName below are the two directions of the same local encoding, so
    // a path shown in a dialog and the path written back agree.
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}
std::filesystem::path file_system_path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Qt's text widgets end lines in LF.
QString shown_lines(const Text& t) {
    // CR LF becomes LF first, then multi_line keeps LF and tab while any other control character
    // turns into its visible picture.
    return shown_text(text::crlf_to_lf(t), true);
}

}  // namespace

void set_file_dialog_seam(FileDialogSeam seam) {
    file_dialog_seam() = std::move(seam);
}

Text QtEditBox::text() const {
    // The multi-line text is given back with LF widened to CR LF, so "a\nb" in the widget returns
    // as "a\r\nb", the line ends set_text took.
    if (line_ != nullptr) return from_qstring(line_->text());
    QString s = multi_->toPlainText();
    return from_qstring(s.replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

void QtEditBox::set_text(const Text& t) {
    if (line_ != nullptr) {
        line_->setText(to_qstring(t));
    } else {
        multi_->setPlainText(shown_lines(t));
    }
}

void QtEditBox::append(const Text& t) {
    if (line_ != nullptr) {
        line_->setText(line_->text() + to_qstring(t));
        return;
    }
    // Insert at the end through a cursor of our own: the user's caret and
    // selection stay, and the insertion is not put on the undo stack.
    const bool undo = multi_->isUndoRedoEnabled();
    multi_->setUndoRedoEnabled(false);
    QTextCursor end(multi_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(shown_lines(t));
    multi_->setUndoRedoEnabled(undo);
    // Scrolling to the maximum after the insert keeps the newest appended lines in view.
    multi_->verticalScrollBar()->setValue(multi_->verticalScrollBar()->maximum());
}

bool QtFileDialog::ask() {
    const QString start = shown_path(initial_directory);
    std::optional<QString> chosen;
    // An empty std::function tests false, so with no seam set the real dialog is shown.
    if (file_dialog_seam()) {
        chosen = file_dialog_seam()(start);
    } else {
        // The labels are written as UTF-8, turned to GBK because to_qstring takes GBK; ";;"
        // separates the two filters.
        const QString lists = to_qstring(text::utf8_to_gbk(
            "标准清单 (*.txt *.csv *.tsv *.xlsx *.xls *.docx *.pdf *.html *.htm)"));
        const QString all = to_qstring(text::utf8_to_gbk("所有文件 (*)"));
        const QString path =
            QFileDialog::getOpenFileName(parent_, QString(), start, lists + ";;" + all, nullptr,
                                         QFileDialog::DontUseNativeDialog);
        // An empty path from the dialog is a cancel and leaves chosen as nullopt.
        if (!path.isEmpty()) chosen = path;
    }
    // On a cancel file_name keeps whatever it held before.
    if (!chosen) return false;
    file_name = file_system_path(*chosen);
    return true;
}

void set_save_dialog_seam(SaveDialogSeam seam) {
    save_dialog_seam() = std::move(seam);
}

bool QtSaveDialog::ask() {
    const QString suggested = shown_path(suggested_path);
    std::optional<QString> chosen;
    if (save_dialog_seam()) {
        chosen = save_dialog_seam()(suggested);
    } else {
        QFileDialog dialog(parent_, to_qstring(text::utf8_to_gbk("导出")), suggested);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Qt's own dialog speaks the window's language; a native one speaks the desktop's.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const QString workbook = to_qstring(text::utf8_to_gbk("Excel 工作簿 (*.xlsx)"));
        const QString csv = to_qstring(text::utf8_to_gbk("CSV 文件 (*.csv)"));
        const QString json = to_qstring(text::utf8_to_gbk("JSON 文件 (*.json)"));
        dialog.setNameFilters({workbook, csv, json});
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        // The suffix follows the kind the user picks.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, csv, json](const QString& filter) {
                             // The picked filter is compared by exact text with the captured csv
                             // and json labels; anything else gets xlsx. Picking the CSV filter
                             // and typing "report" gives report.csv.
                             dialog.setDefaultSuffix(filter == csv    ? QStringLiteral("csv")
                                                     : filter == json ? QStringLiteral("json")
                                                                      : QStringLiteral("xlsx"));
                         });
        // Checking selectedFiles for emptiness keeps first() from being called on an empty list.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = dialog.selectedFiles().first();
        }
    }
    if (!chosen) return false;
    file_name = file_system_path(*chosen);
    return true;
}

bool set_system_clipboard_text(const Text& t) {
    // Only a QGuiApplication has a clipboard; under a bare QCoreApplication, or none, the cast
    // gives null and false is returned without touching it.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    clipboard->setText(to_qstring(t));
    return true;
}

void list_sub_item_hit_test(QWidget* handle, stdcheck::HitTestInfo& info) {
    auto* view = qobject_cast<QTableView*>(handle);
    // Both are reset before the cast, so a handle that is not a QTableView reports no hit.
    info.row = -1;
    info.column = -1;
    if (view == nullptr) return;
    const QModelIndex at = view->indexAt(QPoint(info.x, info.y));
    info.row = at.isValid() ? at.row() : -1;
    // A point below the last row has no valid index, so row stays -1 while columnAt still names
    // the column under x, or -1 past the last column.
    info.column = at.isValid() ? at.column() : view->columnAt(info.x);
}

}  // namespace app
