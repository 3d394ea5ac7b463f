#pragma once
// The one item model of the program: shows any util::RowModel in a Qt view. Texts are
// converted from Windows-1251 here; a red mark shows as red text, numbers keep the
// alignment their column asks for. Read-only: edits go through the window's own fields.

#include <QAbstractTableModel>

#include "util/row_model.h"

namespace app {

class RowTableModel : public QAbstractTableModel, private util::RowModel::Observer {
    Q_OBJECT
public:
    // Role of a header section holding the caption that spans it with its neighbours
    // (QString; empty where none), and of the first column and span (QPoint x, y).
    static constexpr int SpanCaptionRole = Qt::UserRole + 1;
    static constexpr int SpanRole = Qt::UserRole + 2;

    explicit RowTableModel(util::RowModel& rows, QObject* parent = nullptr);
    ~RowTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    util::RowModel& rows() const { return rows_; }

private:
    void before_reset() override;
    void after_reset() override;
    void rows_changed(int first, int last) override;
    void before_insert(int first, int count) override;
    void after_insert() override;
    void before_remove(int first, int count) override;
    void after_remove() override;
    void before_move(int first, int count, int to) override;
    void after_move() override;

    util::RowModel& rows_;
    int columns_ = 0;     // as last told to the views
    bool moving_ = false;  // a move Qt accepted, to end
};

}  // namespace app
