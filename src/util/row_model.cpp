/*
 * Keeps lists of text rows and tells observers about each change to them. The base class holds the
 * observer list and the begin and end calls; the text model checks or trims its arguments, calls a
 * begin, edits its rows and marks, then calls the matching end. One flag remembers whether the
 * begin was told, so a change that moves nothing stays silent on both sides. Since that flag is
 * shared by insert, remove and move, these pairs must not be nested.
 */
#include "util/row_model.h"

#include <algorithm>

namespace util {

RowModel::~RowModel() = default;

CellMark RowModel::mark(int, int) const { return CellMark::none; }
Align RowModel::align(int) const { return Align::left; }
bool RowModel::hidden(int) const { return false; }

void RowModel::add_observer(Observer* observer) {
    // An observer added twice is still told once, and a single removal takes it off.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void RowModel::remove_observer(Observer* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Each call walks a copy of the list: an observer may remove itself while it is told.
#define KOVRAN_TELL(call) \
    for (auto* o : std::vector<Observer*>(observers_)) o->call

void RowModel::begin_reset() { KOVRAN_TELL(before_reset()); }
void RowModel::end_reset() { KOVRAN_TELL(after_reset()); }

void RowModel::begin_insert(int first, int count) {
    // An empty insert is not announced, and the flag makes end_insert silent as well, so observers
    // never see half a pair.
    pending_ = count > 0;
    if (pending_) KOVRAN_TELL(before_insert(first, count));
}
void RowModel::end_insert() {
    if (pending_) KOVRAN_TELL(after_insert());
    pending_ = false;
}

void RowModel::begin_remove(int first, int count) {
    pending_ = count > 0;
    if (pending_) KOVRAN_TELL(before_remove(first, count));
}
void RowModel::end_remove() {
    if (pending_) KOVRAN_TELL(after_remove());
    pending_ = false;
}

void RowModel::begin_move(int first, int count, int to) {
    // With first 2 and count 3, any target from 2 to 5 leaves the order as it was; 1 or 6 is a
    // real move.
    pending_ = count > 0 && (to < first || to > first + count);
    if (pending_) KOVRAN_TELL(before_move(first, count, to));
}
void RowModel::end_move() {
    if (pending_) KOVRAN_TELL(after_move());
    pending_ = false;
}

void RowModel::notify_changed(int first, int last) {
    // An empty range is dropped here, so callers may pass last below first.
    if (first <= last) KOVRAN_TELL(rows_changed(first, last));
}

#undef KOVRAN_TELL

TextRowModel::TextRowModel(std::vector<std::string> headers, std::vector<Align> aligns)
    : headers_(std::move(headers)), aligns_(std::move(aligns)) {}

std::string TextRowModel::header(int column) const {
    return column >= 0 && column < column_count() ? headers_[column] : std::string();
}

std::string TextRowModel::cell(int row, int column) const {
    if (row < 0 || row >= row_count()) return {};
    const auto& r = rows_[row];
    // A row may hold fewer texts than there are columns; the rest read as blank.
    return column >= 0 && column < static_cast<int>(r.size()) ? r[column] : std::string();
}

CellMark TextRowModel::mark(int row, int column) const {
    // Marks are kept apart from the rows and may cover fewer of them, so the bounds come from
    // marks_, not row_count().
    if (row < 0 || row >= static_cast<int>(marks_.size())) return CellMark::none;
    const auto& m = marks_[row];
    return column >= 0 && column < static_cast<int>(m.size()) ? m[column] : CellMark::none;
}

Align TextRowModel::align(int column) const {
    return column >= 0 && column < static_cast<int>(aligns_.size()) ? aligns_[column] : Align::left;
}

bool TextRowModel::hidden(int column) const {
    return std::find(hidden_.begin(), hidden_.end(), column) != hidden_.end();
}

void TextRowModel::set_headers(std::vector<std::string> headers) {
    begin_reset();
    headers_ = std::move(headers);
    end_reset();
}

void TextRowModel::set_rows(std::vector<std::vector<std::string>> rows) {
    if (rows.size() != rows_.size()) {
        begin_reset();
        rows_ = std::move(rows);
        end_reset();
        return;
    }
    // One range covers all differences: if rows 1 and 4 differ, 1 to 4 is reported, including the
    // equal rows between. The comparison has to finish before the old rows are replaced.
    int first = -1, last = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] != rows_[i]) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
        }
    }
    // Rows are replaced before the notice, so an observer that reads cells while being told gets
    // the new texts.
    rows_ = std::move(rows);
    if (first >= 0) notify_changed(first, last);
}

void TextRowModel::reset_rows(std::vector<std::vector<std::string>> rows) {
    begin_reset();
    rows_ = std::move(rows);
    end_reset();
}

void TextRowModel::insert_rows(int at, std::vector<std::vector<std::string>> rows) {
    // A position out of range is pulled to the nearest end rather than refused.
    at = std::clamp(at, 0, row_count());
    begin_insert(at, static_cast<int>(rows.size()));
    // Marks stay with their rows; the new rows have none.
    if (static_cast<int>(marks_.size()) > at) marks_.insert(marks_.begin() + at, rows.size(), {});
    // The texts are moved out of the argument, so its rows are left without usable content; only
    // its size was needed earlier.
    rows_.insert(rows_.begin() + at, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    end_insert();
}

void TextRowModel::remove_rows(int first, int count) {
    if (first < 0 || count <= 0 || first >= row_count()) return;
    // Trimmed before observers hear of it: with 10 rows, first 8 and count 5, they are told 2.
    count = std::min(count, row_count() - first);
    begin_remove(first, count);
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    // Marks may stop before or inside the removed range; only those present are erased.
    if (static_cast<int>(marks_.size()) > first)
        marks_.erase(marks_.begin() + first, marks_.begin() + std::min<int>(first + count, static_cast<int>(marks_.size())));
    end_remove();
}

void TextRowModel::move_rows(int first, int count, int to) {
    // Unlike a removal, a block reaching past the end is refused whole, not trimmed.
    if (first < 0 || count <= 0 || first + count > row_count() || to < 0 || to > row_count()) return;
    if (to >= first && to <= first + count) return;
    begin_move(first, count, to);
    // The target counts rows before the move, so moving down subtracts the rows taken out. For A B
    // C D E with first 1, count 2 and to 4, at is 2 and the result is A D B C E.
    const int at = to > first ? to - count : to;
    auto shift = [&](auto& v) {
        // The block is copied out first, because the erase destroys it and shifts what follows.
        std::vector<typename std::decay_t<decltype(v)>::value_type> moved(v.begin() + first, v.begin() + first + count);
        v.erase(v.begin() + first, v.begin() + first + count);
        v.insert(v.begin() + at, moved.begin(), moved.end());
    };
    shift(rows_);
    if (marks_.size() == rows_.size()) shift(marks_);
    end_move();
}

void TextRowModel::set_marks(std::vector<std::vector<CellMark>> marks) {
    marks_ = std::move(marks);
    // Every row is reported without comparing marks; an empty list has no range to report.
    if (!rows_.empty()) notify_changed(0, row_count() - 1);
}

}  // namespace util
