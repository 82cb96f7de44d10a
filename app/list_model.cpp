#include "app/list_model.h"

#include <QBrush>
#include <QColor>

#include "app/qt_text.h"
#include "batch/answer_note.h"
#include "batch/statuses.h"
#include "text/gbk.h"

namespace app {

namespace {
constexpr int kWidths[stdcheck::kColumnCount] = {40, 200, 80, 200, 400};
constexpr int kPlaceWidth = 140;

// A cell's tooltip, with the place its row's number came from on a line of its own.
QVariant with_place(QString tip, const stdcheck::Row& row) {
    if (row.details.place.empty()) return tip;
    return tip + to_qstring(GBK("\n位置：")) + QString::fromStdString(row.details.place.str());
}

Qt::Alignment column_alignment(int column) {
    return (column == stdcheck::kColumnIndex ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
}
}  // namespace

QColor changed_row_colour() {
    return QColor::fromRgb(stdcheck::kChangedFill);
}

int column_width(int column) {
    if (column == kPlaceColumn) return kPlaceWidth;
    return stdcheck::valid_column(column) ? kWidths[column] : 0;
}

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent), store_(this) {}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : store_.row_count();
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kPlaceColumn + 1;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !store_.valid_row(index.row())) return {};
    const stdcheck::Row& row = store_.row(index.row());
    if (index.column() == kPlaceColumn) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return QString::fromStdString(row.details.place.str());
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return {};
    }
    if (role == Qt::DisplayRole) return shown_text(row.cell(index.column()));
    if (role == Qt::ToolTipRole) {
        // The row's 说明 where the user looks for it: why it reads 未知, and
        // what more the site said (a coming edition, the revision, the
        // replacements), in the words every output uses.
        if (index.column() == stdcheck::kColumnStatus) {
            const text::Text explanation = stdcheck::row_explanation(row);
            if (!explanation.empty()) return with_place(shown_text(explanation), row);
        }
        // What changed since the last check, anywhere on a changed row.
        if (!row.details.change_note.empty())
            return with_place(shown_text(row.details.change_note), row);
        return with_place(shown_text(row.cell(index.column())), row);
    }
    if (role == Qt::BackgroundRole) {
        // The status cell in its status's fill, as the spreadsheet has it.
        if (index.column() == stdcheck::kColumnStatus) {
            const std::uint32_t fill = stdcheck::status_fill(row.status);
            if (fill != stdcheck::kNoFill) return QBrush(QColor::fromRgb(fill));
        }
        if (!row.details.change_note.empty()) return QBrush(changed_row_colour());
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(column_alignment(index.column()));
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (section == kPlaceColumn && role == Qt::DisplayRole) return to_qstring(GBK("位置"));
    if (!stdcheck::valid_column(section)) return {};
    if (role == Qt::DisplayRole) return to_qstring(stdcheck::column_title(section));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(column_alignment(section));
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ListModel::before_insert(int row) {
    beginInsertRows({}, row, row);
}
void ListModel::after_insert() {
    ++changes_;
    endInsertRows();
}
void ListModel::before_remove(int row) {
    beginRemoveRows({}, row, row);
}
void ListModel::after_remove() {
    ++changes_;
    endRemoveRows();
}
void ListModel::before_reset() {
    beginResetModel();
}
void ListModel::after_reset() {
    ++changes_;
    endResetModel();
}
void ListModel::changed(int row, int first_column, int last_column) {
    ++changes_;
    // A result brings its change note too: the row's colour and tooltip follow.
    // The whole row: its background is every column's.
    (void)first_column;
    (void)last_column;
    emit dataChanged(index(row, 0), index(row, kPlaceColumn),
                     {Qt::DisplayRole, Qt::ToolTipRole, Qt::BackgroundRole});
}

}  // namespace app
