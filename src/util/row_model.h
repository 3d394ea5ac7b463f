#pragma once
// A list as the windows show it, without a widget: columns with their header captions (and
// the columns a header spans), the text of each cell, marks such as a red weekend, and
// notifications when rows change, arrive, leave or move. Every list of the program (route,
// bunkers, laytime, cargoes and L/D ports, voyage currency rates, the freight/T/C tables,
// the credit schedule, the distances chain, the reference grids) is one of these; the Qt
// program shows them all through one item-model adapter.
//
// Texts are the program's own bytes (Windows-1251); the adapter converts them.

#include <string>
#include <vector>

namespace util {

enum class CellMark { none, red, bold };
enum class Align { left, right, center };

// A caption over `span` columns starting at `first` (a header row above the column
// captions, as "Sea" over "Days" and "Fuel").
struct HeaderSpan {
    int first = 0;
    int span = 1;
    std::string caption;
};

class RowModel {
public:
    // Told of every change in pairs, before and after it takes effect (as item views need:
    // during the "before" call the model still shows the old rows). A change of cells only
    // is told once, after it.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void before_reset() = 0;                               // everything may differ
        virtual void after_reset() = 0;
        virtual void rows_changed(int first, int last) = 0;            // these rows' cells
        virtual void before_insert(int first, int count) = 0;          // will be first..first+count-1
        virtual void after_insert() = 0;
        virtual void before_remove(int first, int count) = 0;          // are first..first+count-1
        virtual void after_remove() = 0;
        virtual void before_move(int first, int count, int to) = 0;    // `to` counts rows before the move
        virtual void after_move() = 0;
    };

    virtual ~RowModel();

    virtual int row_count() const = 0;
    virtual int column_count() const = 0;
    // A column's caption; "" for none.
    virtual std::string header(int column) const = 0;
    // Captions spanning several columns, above the column captions; none by default.
    virtual std::vector<HeaderSpan> header_spans() const { return {}; }
    // The text of a cell as the list shows it (numbers already formatted to their width).
    virtual std::string cell(int row, int column) const = 0;
    virtual CellMark mark(int row, int column) const;
    virtual Align align(int column) const;
    // A column the list keeps but does not show (a code behind a name); none by default.
    virtual bool hidden(int column) const;

    // Observers are not owned; one that goes away removes itself first.
    void add_observer(Observer* observer);
    void remove_observer(Observer* observer);

protected:
    // A derived model calls a begin, changes its rows, then the matching end.
    void begin_reset();
    void end_reset();
    void begin_insert(int first, int count);
    void end_insert();
    void begin_remove(int first, int count);
    void end_remove();
    // Rows first..first+count-1 go before the row now at `to` (to = row_count(): to the end);
    // `to` inside the moved rows is no move and is not told.
    void begin_move(int first, int count, int to);
    void end_move();
    void notify_changed(int first, int last);

private:
    std::vector<Observer*> observers_;
    bool pending_ = false;  // a begin told to the observers whose end is still to come
};

// A list whose rows are held as texts: what most lists need once a pass has computed them.
// `set_rows` tells the observers as little as it can: a change of row count is a reset,
// otherwise only the rows that differ are reported changed.
class TextRowModel : public RowModel {
public:
    explicit TextRowModel(std::vector<std::string> headers, std::vector<Align> aligns = {});

    int row_count() const override { return static_cast<int>(rows_.size()); }
    int column_count() const override { return static_cast<int>(headers_.size()); }
    std::string header(int column) const override;
    std::vector<HeaderSpan> header_spans() const override { return spans_; }
    std::string cell(int row, int column) const override;
    CellMark mark(int row, int column) const override;
    Align align(int column) const override;
    bool hidden(int column) const override;

    void set_hidden(std::vector<int> columns) { hidden_ = std::move(columns); }
    void set_headers(std::vector<std::string> headers);
    void set_spans(std::vector<HeaderSpan> spans) { spans_ = std::move(spans); }
    void set_rows(std::vector<std::vector<std::string>> rows);
    // The list rebuilt: told as a reset whatever changed.
    void reset_rows(std::vector<std::vector<std::string>> rows);
    // Rows that arrive at `at`, leave from `first`, or move before the row now at `to`
    // (as begin_move counts), each told as such.
    void insert_rows(int at, std::vector<std::vector<std::string>> rows);
    void remove_rows(int first, int count);
    void move_rows(int first, int count, int to);
    // Marks per row and column; rows or columns not given are unmarked.
    void set_marks(std::vector<std::vector<CellMark>> marks);
    const std::vector<std::vector<std::string>>& rows() const { return rows_; }

private:
    std::vector<std::string> headers_;
    std::vector<Align> aligns_;
    std::vector<HeaderSpan> spans_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<std::vector<CellMark>> marks_;
    std::vector<int> hidden_;
};

}  // namespace util
