#include "app/window_list.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace app {

using stdcheck::RowStore;

// Moves every call onto the window thread.
class WindowRows final : public stdcheck::RowStoreOwner {
  public:
    WindowRows(QTableView* view, ListModel* model)
        // Never deleted: a worker may still be queuing a call to it after the window is gone.
        : context_(new QObject), view_(view), model_(model) {
        context_->moveToThread(QCoreApplication::instance()->thread());
    }

    void with_store(const std::function<void(RowStore*)>& f) override {
        auto run = [this, &f] { f(attached_ && !model_.isNull() ? &model_->store() : nullptr); };
        if (QThread::currentThread() == context_->thread()) {
            run();
            return;
        }
        QMetaObject::invokeMethod(context_, run, Qt::BlockingQueuedConnection);
    }

    void ensure_visible(int row) override {
        with_store([&](RowStore* s) {
            if (s != nullptr && s->valid_row(row) && !view_.isNull())
                view_->scrollTo(model_->index(row, 0), QAbstractItemView::EnsureVisible);
        });
    }

    void detach() {
        attached_ = false;
        view_.clear();
        model_.clear();
    }

  private:
    QObject* context_;  // lives on the window thread for as long as the process
    QPointer<QTableView> view_;
    QPointer<ListModel> model_;
    bool attached_ = true;  // read and written on the window thread only
};

WindowList::WindowList(QTableView* view, ListModel* model)
    : BatchList(std::make_unique<WindowRows>(view, model)) {}

WindowList::~WindowList() {
    detach();
}

void WindowList::detach() {
    static_cast<WindowRows&>(owner()).detach();
}

}  // namespace app
