/*
 * Forwards each control operation straight to the edit box, list or dialog interface it names, and
 * keeps the one installed clipboard function in a process-wide slot that set_clipboard writes and
 * set_clipboard_text reads.
 */
#include "handlers/controls.h"

#include <mutex>

#include "pool/worker_pool.h"

namespace stdcheck {

namespace {

// Pairs the installed clipboard with the mutex that every read and write of it takes.
struct ClipboardSlot {
    std::mutex mutex;
    Clipboard clipboard;
};

ClipboardSlot& clipboard_slot() {
    static ClipboardSlot slot;
    return slot;
}

}  // namespace

Text get_control_text(const EditBox& box) {
    return box.text();
}
void set_control_text(EditBox& box, const Text& t) {
    box.set_text(t);
}
void append_edit_text(EditBox& box, const Text& t) {
    box.append(t);
}

int list_row_count(BatchList& list) {
    return list.row_count();
}
int list_add_row(BatchList& list, const Text& label) {
    return list.add_row(label);
}
Text list_get_cell(BatchList& list, int row, int column) {
    return list.cell(row, column);
}
void list_set_cell(BatchList& list, int row, int column, const Text& t) {
    list.set_cell(row, column, t);
}
int list_find_row(BatchList& list, const Text& t, int column) {
    return list.find_row(t, column);
}
void list_delete_row(BatchList& list, int row) {
    list.delete_row(row);
}
void list_clear(BatchList& list) {
    list.clear();
}
void list_ensure_visible(BatchList& list, int row) {
    list.ensure_visible(row);
}

bool open_file_dialog(FileDialog& dialog) {
    return dialog.ask();
}

void set_clipboard(Clipboard clipboard) {
    ClipboardSlot& slot = clipboard_slot();
    std::lock_guard lock(slot.mutex);
    slot.clipboard = std::move(clipboard);
}

bool set_clipboard_text(const Text& t) {
    Clipboard clipboard;
    {
        ClipboardSlot& slot = clipboard_slot();
        std::lock_guard lock(slot.mutex);
        // The function is copied under the lock and called after the lock is released, so a
        // clipboard that itself calls set_clipboard cannot deadlock, and a replacement installed
        // meanwhile does not change the call in progress.
        clipboard = slot.clipboard;
    }
    // An empty function means no clipboard is installed: false, and nothing is copied.
    return clipboard ? clipboard(t) : false;
}

}  // namespace stdcheck
