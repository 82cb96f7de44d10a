// The Qt table model over the batch list's row store: the window's table view
// shows it, and every change to the store reaches the view as Qt's model
// signals. Window thread only.
#pragma once

#include <QAbstractTableModel>
#include <QColor>

#include <cstdint>

#include "batch/row_store.h"

namespace app {

class ListModel final : public QAbstractTableModel, private stdcheck::RowObserver {
    Q_OBJECT
  public:
    explicit ListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    stdcheck::RowStore& store() { return store_; }
    const stdcheck::RowStore& store() const { return store_; }
    // Counts every change to the rows, so a reader can tell the list has not
    // changed since it last looked without walking it.
    std::uint64_t changes() const { return changes_; }

  private:
    void before_insert(int row) override;
    void after_insert() override;
    void before_remove(int row) override;
    void after_remove() override;
    void before_reset() override;
    void after_reset() override;
    void changed(int row, int first_column, int last_column) override;

    stdcheck::RowStore store_;
    std::uint64_t changes_ = 0;
};

// The view's column after the list's own: where each row's number came from
// ("清单!B7", "第12段"), hidden until the user shows it from the header's menu.
constexpr int kPlaceColumn = stdcheck::kColumnCount;

// The width of a batch list column, in pixels.
int column_width(int column);

// The background of a row whose status or latest edition changed since its
// last check; the status bar's legend shows it too.
QColor changed_row_colour();

}  // namespace app
