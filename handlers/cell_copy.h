// Double-click in the list: one cell's text to the clipboard.
#pragma once

#include "handlers/controls.h"

namespace stdcheck {

// The cell under (x, y) of the list's client area goes to the clipboard;
// below the last row, the empty text.
void copy_cell_to_clipboard(BatchList& list, const SubItemHitTest& hit_test, int x, int y);

}  // namespace stdcheck
