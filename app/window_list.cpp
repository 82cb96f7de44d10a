#include "app/window_list.h"

#include <QCoreApplication>
#include <QThread>

namespace app {

using core::RowStore;

WindowList::WindowList(QTableView* view, ListModel* model)
    // Never deleted: a worker may still be queuing a call to it after the window is gone.
    : context_(new QObject), view_(view), model_(model) {
    context_->moveToThread(QCoreApplication::instance()->thread());
}

WindowList::~WindowList() {
    detach();
}

void WindowList::detach() {
    attached_ = false;
    view_.clear();
    model_.clear();
}

template <typename R, typename F>
R WindowList::on_window(R fallback, F f) {
    auto run = [this, &fallback, &f]() -> R {
        if (!attached_ || model_.isNull()) return fallback;
        return f(model_->store());
    };
    if (QThread::currentThread() == context_->thread()) return run();
    R result = fallback;
    QMetaObject::invokeMethod(
        context_, [&] { result = run(); }, Qt::BlockingQueuedConnection);
    return result;
}

int WindowList::row_count() {
    return on_window(0, [](RowStore& s) { return s.row_count(); });
}

int WindowList::add_row(const Text& label) {
    return on_window(-1, [&](RowStore& s) { return s.add_row(label); });
}

Text WindowList::cell(int row, int column) {
    return on_window(Text(), [&](RowStore& s) { return s.cell(row, column); });
}

void WindowList::set_cell(int row, int column, const Text& t) {
    on_window(0, [&](RowStore& s) {
        s.set_cell(row, column, t);
        return 0;
    });
}

int WindowList::find_row(const Text& t, int column) {
    return on_window(-1, [&](RowStore& s) { return s.find_row(t, column); });
}

void WindowList::delete_row(int row) {
    on_window(0, [&](RowStore& s) {
        s.delete_row(row);
        return 0;
    });
}

void WindowList::clear() {
    on_window(0, [](RowStore& s) {
        s.clear();
        return 0;
    });
}

void WindowList::ensure_visible(int row) {
    on_window(0, [&](RowStore& s) {
        if (s.valid_row(row) && !view_.isNull()) {
            view_->scrollTo(model_->index(row, 0), QAbstractItemView::EnsureVisible);
        }
        return 0;
    });
}

RowId WindowList::row_id(int row) {
    return on_window(RowId{0}, [&](RowStore& s) { return s.row_id(row); });
}

std::pair<RowId, Text> WindowList::read_row(int row, int column) {
    return on_window(std::pair<RowId, Text>{0, {}},
                     [&](RowStore& s) { return s.read_row(row, column); });
}

std::pair<int, Text> WindowList::locate_row(RowId id, int hint_row, int column) {
    return on_window(std::pair<int, Text>{-1, {}},
                     [&](RowStore& s) { return s.locate_row(id, hint_row, column); });
}

bool WindowList::set_result_of(RowId id, int hint_row, const core::RowResult& result) {
    return on_window(false, [&](RowStore& s) { return s.set_result_of(id, hint_row, result); });
}

std::vector<std::pair<int, RowId>> WindowList::rows_with(int column, const Text& t) {
    return on_window(std::vector<std::pair<int, RowId>>{},
                     [&](RowStore& s) { return s.rows_with(column, t); });
}

std::vector<core::Row> WindowList::snapshot() {
    return on_window(std::vector<core::Row>{}, [](RowStore& s) {
        return std::vector<core::Row>(s.rows().begin(), s.rows().end());
    });
}

bool WindowList::delete_row_if(int row, int column, const Text& t) {
    return on_window(false, [&](RowStore& s) { return s.delete_row_if(row, column, t); });
}

}  // namespace app
