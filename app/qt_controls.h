// The control interfaces over Qt: edit boxes, the open-file dialog, the
// clipboard and the list's sub-item hit test.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "handlers/controls.h"

namespace app {

using text::Text;

// An edit box over a QLineEdit or a QPlainTextEdit; the multi-line box shows
// CR LF as line breaks and gives them back as CR LF.
class QtEditBox final : public stdcheck::EditBox {
  public:
    explicit QtEditBox(QLineEdit* line) : line_(line) {}
    explicit QtEditBox(QPlainTextEdit* multi) : multi_(multi) {}
    Text text() const override;
    void set_text(const Text& t) override;
    void append(const Text& t) override;

  private:
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
};

// The open-file dialog; tests answer it through set_file_dialog_seam.
class QtFileDialog final : public stdcheck::FileDialog {
  public:
    explicit QtFileDialog(QWidget* parent) : parent_(parent) {}
    bool ask() override;

  private:
    QWidget* parent_;
};

// The export's save-file dialog: an Excel workbook by default, or CSV; tests
// answer it through set_save_dialog_seam.
class QtSaveDialog final : public stdcheck::SaveDialog {
  public:
    explicit QtSaveDialog(QWidget* parent) : parent_(parent) {}
    bool ask() override;

  private:
    QWidget* parent_;
};

// Answers the save dialog instead of the user: the chosen path, or nullopt
// for a cancel. An empty seam puts the real dialog back.
using SaveDialogSeam = std::function<std::optional<QString>(const QString& suggested_path)>;
void set_save_dialog_seam(SaveDialogSeam seam);

// Answers the open-file dialog instead of the user: the chosen path, or nullopt
// for a cancel. An empty seam puts the real dialog back.
using FileDialogSeam = std::function<std::optional<QString>(const QString& initial_directory)>;
void set_file_dialog_seam(FileDialogSeam seam);

// The system clipboard, for stdcheck::set_clipboard.
bool set_system_clipboard_text(const Text& t);

// A control's platform handle: the widget itself.
inline QWidget* control_handle(QWidget* control) {
    return control;
}
// The sub-item hit test on a list's handle (a QTableView), in viewport coordinates.
void list_sub_item_hit_test(QWidget* handle, stdcheck::HitTestInfo& info);

}  // namespace app
