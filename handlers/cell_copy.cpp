#include "handlers/cell_copy.h"

#include "text/codepage.h"

namespace stdcheck {

void copy_cell_to_clipboard(BatchList& list, const SubItemHitTest& hit_test, int x, int y) {
    HitTestInfo info;
    info.x = x;
    info.y = y;
    hit_test(info);
    // The view's column after the list's own shows where the row came from.
    if (info.column == kColumnCount) {
        set_clipboard_text(text::utf8_to_gbk(list.place(info.row).str()));
        return;
    }
    set_clipboard_text(list_get_cell(list, info.row, info.column));
}

}  // namespace stdcheck
