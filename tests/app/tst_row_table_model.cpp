// The one item model over the program's row models, checked by Qt's own model tester
// while rows are reset, changed, inserted, removed and moved.
#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <QTest>

#include "app/ui/row_table_model.h"

namespace {

// A row model whose rows the test moves about as a window's list would.
class Rows : public util::RowModel {
public:
    // Column 0 of the table. Column 1 is not stored: cell() answers it with the row's current
    // index.
    std::vector<std::string> cells;
    int row_count() const override { return static_cast<int>(cells.size()); }
    int column_count() const override { return 2; }
    std::string header(int c) const override { return c == 0 ? "Port" : "Days"; }
    std::vector<util::HeaderSpan> header_spans() const override { return {{0, 2, "Sea \xB9"}}; }
    std::string cell(int r, int c) const override { return c == 0 ? cells[r] : std::to_string(r); }
    // The mark belongs to the position, not to the text: whichever row stands at index 1 is red.
    util::CellMark mark(int r, int) const override { return r == 1 ? util::CellMark::red : util::CellMark::none; }
    util::Align align(int c) const override { return c == 1 ? util::Align::right : util::Align::left; }

    void insert(int at, std::vector<std::string> more) {
        // The begin call must come before the vector changes and the end call after it, so a
        // listener can note the old rows first and read the new ones last. The second argument is
        // a count, not a last row.
        begin_insert(at, static_cast<int>(more.size()));
        cells.insert(cells.begin() + at, more.begin(), more.end());
        end_insert();
    }
    void remove(int at, int n) {
        begin_remove(at, n);
        cells.erase(cells.begin() + at, cells.begin() + at + n);
        end_remove();
    }
    // One row from `from` to before the row that is now at `to` (counted before the move).
    void move(int from, int to) {
        begin_move(from, 1, to);
        // Copied before the erase, which would otherwise take the text with it.
        auto v = cells[from];
        cells.erase(cells.begin() + from);
        // The erase shifts later rows up by one, so a target behind `from` drops by one. move(0,
        // 3) on Y B C leaves B C and inserts at 2, giving B C Y; move(2, 0) inserts at 0
        // unchanged.
        cells.insert(cells.begin() + (to > from ? to - 1 : to), v);
        end_move();
    }
    void change(int r, std::string v) {
        cells[r] = std::move(v);
        // Sent after the assignment, so a listener that reads the cell at once gets the new text.
        notify_changed(r, r);
    }
    void reset(std::vector<std::string> v) {
        begin_reset();
        cells = std::move(v);
        end_reset();
    }
};

QStringList column0(const QAbstractItemModel& m) {
    // Read through the model's data() and not from `cells`, so a comparison covers what a view
    // would be given.
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, 0).data().toString();
    return out;
}

}  // namespace

class TstRowTableModel : public QObject {
    Q_OBJECT
private slots:
    void every_change_reaches_the_view_in_order() {
        Rows rows;
        rows.cells = {"A", "B", "C"};
        app::RowTableModel model(rows);
        // Attached before the first change, because it follows the model's signals from here on
        // and reports a mismatch as a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        rows.insert(1, {"X", "Y"});
        QCOMPARE(column0(model), (QStringList{"A", "X", "Y", "B", "C"}));
        rows.remove(0, 2);
        QCOMPARE(column0(model), (QStringList{"Y", "B", "C"}));
        rows.move(0, 3);
        QCOMPARE(column0(model), (QStringList{"B", "C", "Y"}));
        rows.move(2, 0);
        QCOMPARE(column0(model), (QStringList{"Y", "B", "C"}));
        // Created after the earlier steps, so it counts just the signal of change().
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        rows.change(2, "Z");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.index(2, 0).data().toString(), QString("Z"));
        rows.reset({});
        QCOMPARE(model.rowCount(), 0);
        rows.reset({"ONE"});
        QCOMPARE(column0(model), (QStringList{"ONE"}));
    }

    void texts_marks_alignment_and_spans() {
        Rows rows;
        rows.cells = {"\xCE\xC4\xC5\xD1\xD1\xC0", "B"};  // ОДЕССА in Windows-1251
        app::RowTableModel model(rows);
        QCOMPARE(model.index(0, 0).data().toString(), QString::fromUtf8("ОДЕССА"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Days"));
        // Asked at column 1 although the span begins at column 0: a covered column must find the
        // caption too.
        QCOMPARE(model.headerData(1, Qt::Horizontal, app::RowTableModel::SpanCaptionRole).toString(),
                 QString::fromUtf8("Sea №"));
        QCOMPARE(model.index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QVERIFY(!model.index(0, 0).data(Qt::ForegroundRole).isValid());
        const auto align = model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        QVERIFY(align & Qt::AlignRight);
    }
};

QTEST_MAIN(TstRowTableModel)
#include "tst_row_table_model.moc"
