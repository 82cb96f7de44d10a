// The control operations the handlers use, over small interfaces that the Qt
// window and the window-less command line both implement. Everything speaks
// GBK Text; rows and columns are 0-based.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "batch/batch_list.h"
#include "text/text.h"

namespace stdcheck {

using text::Bytes;
using text::Text;

// A single- or multi-line edit box. Window thread only.
class EditBox {
  public:
    virtual ~EditBox() = default;
    virtual Text text() const = 0;
    virtual void set_text(const Text& t) = 0;
    // Inserts at the very end whatever the caret or selection, keeps the end in
    // view, and leaves nothing for the user to undo.
    virtual void append(const Text& t) = 0;
};

// The open-file dialog's two properties and its modal question. Paths are
// the file system's own bytes, never text: a name GBK lacks (Straße, 자료)
// still names its file.
class FileDialog {
  public:
    virtual ~FileDialog() = default;
    std::filesystem::path initial_directory;
    std::filesystem::path file_name;
    // Asks for a file starting in initial_directory; true with file_name set when confirmed.
    virtual bool ask() = 0;
};

// The save-file question of the export: where to write, starting from a
// suggested file; its extension says the format.
class SaveDialog {
  public:
    virtual ~SaveDialog() = default;
    std::filesystem::path suggested_path;  // as FileDialog's, the file system's bytes
    std::filesystem::path file_name;
    // True with file_name set when the user confirmed a place.
    virtual bool ask() = 0;
};

Text get_control_text(const EditBox& box);
void set_control_text(EditBox& box, const Text& t);
void append_edit_text(EditBox& box, const Text& t);

int list_row_count(BatchList& list);
int list_add_row(BatchList& list, const Text& label);
Text list_get_cell(BatchList& list, int row, int column);
void list_set_cell(BatchList& list, int row, int column, const Text& t);
int list_find_row(BatchList& list, const Text& t, int column);
void list_delete_row(BatchList& list, int row);
void list_clear(BatchList& list);
void list_ensure_visible(BatchList& list, int row);

bool open_file_dialog(FileDialog& dialog);

// The list's sub-item hit test: the row and column under a point of the list's
// client area; row -1 where no row is.
struct HitTestInfo {
    int x = 0;
    int y = 0;
    int row = -1;
    int column = -1;
};
using SubItemHitTest = std::function<void(HitTestInfo&)>;

// Puts the text on the clipboard through the installed clipboard; false when
// there is none or it cannot be used.
bool set_clipboard_text(const Text& t);
using Clipboard = std::function<bool(const Text&)>;
// The window installs the system clipboard; tests install their own. Empty: none.
void set_clipboard(Clipboard clipboard);

}  // namespace stdcheck
