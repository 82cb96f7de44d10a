#include "handlers/cell_copy.h"

namespace stdcheck {

void copy_cell_to_clipboard(BatchList& list, const SubItemHitTest& hit_test, int x, int y) {
    HitTestInfo info;
    info.x = x;
    info.y = y;
    hit_test(info);
    set_clipboard_text(list_get_cell(list, info.row, info.column));
}

}  // namespace stdcheck
