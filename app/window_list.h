// The batch list of the window: its operations run on the window thread,
// directly when called there and through a blocking queued call from a worker.
// Once the window is closing the list is detached: reads give "" and writes
// do nothing, from any thread, and nothing touches the destroyed view.
#pragma once

#include <QTableView>

#include "app/list_model.h"
#include "batch/batch_list.h"

namespace app {

class WindowRows;

class WindowList final : public stdcheck::BatchList {
  public:
    // `view` shows `model`; both live on the window thread.
    WindowList(QTableView* view, ListModel* model);
    ~WindowList() override;

    // From here on every operation reads "" or does nothing. Window thread.
    void detach();
};

}  // namespace app
