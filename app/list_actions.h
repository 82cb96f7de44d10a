// The batch list's actions that ask the user first or tell what they did:
// the 删除 passes by status, a paste over a list, a cell copied.
#pragma once

#include <QString>

#include "text/text.h"

namespace app {

class MainWindow;

// 按钮4, 按钮5, 按钮11: removes the rows showing `status` once the user agrees,
// and says how many went; with no such rows it says so and asks nothing.
void delete_rows_asking(MainWindow& window, const text::Text& status);

// Before a paste or a dropped file replaces the list: true for an empty list,
// else once the user agrees to replace it "with" `with_what` (GBK).
bool agree_to_replace_list(MainWindow& window, const text::Text& with_what);

// "已复制：…" for a moment after a double-click put `copied` on the clipboard.
void say_copied(MainWindow& window, const QString& copied);

}  // namespace app
