/*
 * Presents a util::RowModel as a flat, read-only Qt table. Cells, headers and alignment are read
 * from the row model on each request and turned from cp1251 into Qt strings; the column count is
 * the one value kept here. The object registers as an observer, and the row model's before and
 * after calls become Qt's matching begin and end calls, which must come in pairs around the
 * change. The row model has to outlive this object, because the destructor unregisters from it.
 */
#include "app/ui/row_table_model.h"

#include <QBrush>
#include <QColor>
#include <QPoint>
#include <algorithm>

#include "data/cp1251.h"

namespace app {

namespace {

QString text(const std::string& cp1251) { return QString::fromStdString(data::cp1251_to_utf8(cp1251)); }

}  // namespace

RowTableModel::RowTableModel(util::RowModel& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), columns_(rows.column_count()) {
    rows_.add_observer(this);
}

RowTableModel::~RowTableModel() { rows_.remove_observer(this); }

// A valid parent means a cell, and cells have no rows beneath them.
int RowTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.row_count(); }

int RowTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
    // Covers an index held from before the table shrank; it gets an empty value and no cell is
    // read.
    if (!index.isValid() || index.row() >= rows_.row_count() || index.column() >= columns_) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return text(rows_.cell(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        switch (rows_.align(index.column())) {
        case util::Align::right: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        case util::Align::center: return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
        case util::Align::left: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return {};
    case Qt::ForegroundRole:
        if (rows_.mark(index.row(), index.column()) == util::CellMark::red) return QBrush(QColor(Qt::red));
        return {};
    default:
        return {};
    }
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // Rows are numbered from 1 for the reader.
        if (role == Qt::DisplayRole && section >= 0 && section < rows_.row_count()) return section + 1;
        return {};
    }
    if (section < 0 || section >= columns_) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return text(rows_.header(section));
    if (role == Qt::TextAlignmentRole) {
        const auto a = rows_.align(section);
        return QVariant::fromValue((a == util::Align::right ? Qt::AlignRight : a == util::Align::center ? Qt::AlignHCenter : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    }
    if (role == SpanCaptionRole || role == SpanRole) {
        for (const auto& s : rows_.header_spans()) {
            // A span covers its first section and the ones after it up to its length: first 2 with
            // span 3 takes in 2, 3 and 4, and each of them reports QPoint(2, 3).
            if (section >= s.first && section < s.first + s.span)
                return role == SpanCaptionRole ? QVariant(text(s.caption)) : QVariant(QPoint(s.first, s.span));
        }
        // A section outside any group reports itself as a span of one, without a caption.
        return role == SpanCaptionRole ? QVariant(QString()) : QVariant(QPoint(section, 1));
    }
    return {};
}

Qt::ItemFlags RowTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void RowTableModel::before_reset() { beginResetModel(); }

void RowTableModel::after_reset() {
    // Must precede endResetModel(), since views ask for the new column count as soon as the reset
    // ends.
    columns_ = rows_.column_count();
    endResetModel();
}

void RowTableModel::rows_changed(int first, int last) {
    const int n = rows_.row_count();
    if (n == 0 || columns_ == 0) return;
    // Trims the range to existing rows: with 10 rows, -1 to 20 becomes 0 to 9. A range wholly
    // outside falls out at the next test.
    first = std::max(0, first);
    last = std::min(last, n - 1);
    if (first > last) return;
    emit dataChanged(index(first, 0), index(last, columns_ - 1));
}

// Qt wants the last row included: 2 rows at 3 are rows 3 to 4. The count must be at least 1.
void RowTableModel::before_insert(int first, int count) { beginInsertRows({}, first, first + count - 1); }
void RowTableModel::after_insert() { endInsertRows(); }
void RowTableModel::before_remove(int first, int count) { beginRemoveRows({}, first, first + count - 1); }
void RowTableModel::after_remove() { endRemoveRows(); }

void RowTableModel::before_move(int first, int count, int to) {
    // Qt refuses a move that would leave the rows where they are, for example rows 2 and 3 to
    // position 4. A full reset then takes its place, and moving_ remembers which of the two
    // after_move() has to end.
    moving_ = beginMoveRows({}, first, first + count - 1, {}, to);
    if (!moving_) beginResetModel();
}

void RowTableModel::after_move() {
    if (moving_) endMoveRows();
    else endResetModel();
    moving_ = false;
}

}  // namespace app
