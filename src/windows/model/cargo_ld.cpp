/*
 * Turns the estimate's point and cargo tables into two text lists, holds the selected row of each
 * in edit fields, and writes each edit back at once. A row is tied to its record by num_point, not
 * by its place in the list, and refresh_list sets the point order under which that number is
 * sought. A setter updates the list cell and the edit field and then writes; when a value is
 * refused, the stored record is put back into both. Changes that concern the route go out through
 * route_refresh.
 */
#include "windows/model/cargo_ld.h"

#include <cstdio>

#include "calc/laytime.h"
#include "data/cp1251.h"
#include "util/numbers.h"
#include "util/text.h"
#include "calc/roe.h"
#include "estimate/layouts.h"
#include "estimate/record.h"

namespace windows {

namespace {

using engine::Value;
using util::fmt;
using util::trim;

// One alignment for each column, in the order of PortColumn, with the numeric columns to the
// right.
const std::vector<util::Align> kPortAligns = {util::Align::left,  util::Align::center, util::Align::right,
                                              util::Align::left,  util::Align::right,  util::Align::left,
                                              util::Align::left,  util::Align::right,  util::Align::left};
const std::vector<util::Align> kCargoAligns = {util::Align::left, util::Align::right, util::Align::left,
                                               util::Align::left, util::Align::right, util::Align::left,
                                               util::Align::right, util::Align::right};

// The empty check comes first so that stat[0] is a real character. Only that first character
// counts here, so valid_stat checks the length itself.
bool is_ld(const std::string& stat) { return !stat.empty() && (stat[0] == calc::kStatLoad || stat[0] == calc::kStatDisch); }

Value num(double v) { return Value(v); }

// The cells must stay in the order of PortColumn, because port_col and the loaders index them by
// it. The widths and decimals match those of the port setters, so a rebuilt row reads as it did
// after the edit.
std::vector<std::string> port_cols(const estimate::Record& r) {
    return {r.text("cport"), r.text("stat"), fmt(r.number("qty"), 10, 3), r.text("unit"),
            fmt(r.number("ldrate"), 8, 2), r.text("ldred"), r.text("lterm"),
            fmt(r.number("pexp_am"), 9, 2), r.text("pexp_cur")};
}

// The same rule as for port_cols, with CargoColumn and the cargo setters.
std::vector<std::string> cargo_cols(const estimate::Record& r) {
    return {r.text("ccarg"), fmt(r.number("cqty"), 10, 3), r.text("cunit"), r.text("frtcur"),
            fmt(r.number("frtrat"), 12, 2), r.text("frtun"), fmt(r.number("grfrt"), 12, 2),
            fmt(r.number("compct"), 5, 2)};
}

}  // namespace

car_ld::car_ld(estimate::CurrentEstimate& est)
    : est_(est),
      ports_({"PORT ", "L/D", "Qtty", " Unit", "L / D  Rate", "", "LayTIME", "PortExpenses", "Currency"}, kPortAligns),
      cargoes_({"Cargo", "Qtty", " Unit", "Currency", "Freight RATE", " Unit", "GROSS Freight", "% Comm"}, kCargoAligns) {
}

// An index outside the list gives 0, a number this class never assigns, since points are numbered
// from 1.
int car_ld::port_number(int row) const {
    return row >= 0 && row < static_cast<int>(port_rows_.size()) ? port_rows_[static_cast<size_t>(row)].num : 0;
}
int car_ld::cargo_number(int row) const {
    return row >= 0 && row < static_cast<int>(cargo_rows_.size()) ? cargo_rows_[static_cast<size_t>(row)].num : 0;
}

// Rows are read in point order. The selection survives as a position, not as a record, and an
// empty list gets its first record through add_port or add_cargo.
void car_ld::refresh_list(bool refr_cargo) {
    // Cleared first, because add_port and add_cargo set it again. When both lists were empty,
    // add_cargo runs last and the cursor goes to the cargo.
    focus_ = Focus::none;
    port_rows_.clear();
    auto& t = est_.tmp_est();
    (void)t.set_order(estimate::kPointTag);
    for (auto st = t.go_top(); st && !t.eof(); st = t.skip(1)) {
        auto rec = estimate::Record::from_table(t);
        // Other route points are passed over but keep their numbers, so row and number can differ:
        // points 1 (L), 2 (neither) and 3 (D) give row 0 with number 1 and row 1 with number 3.
        if (!rec || !is_ld(rec->text("stat"))) continue;
        port_rows_.push_back({static_cast<int>(rec->number("num_point")), port_cols(*rec)});
    }
    if (port_rows_.empty()) {
        show_ports();
        add_port();
    } else {
        // A position past the new end falls back to the first row: with row 2 of three selected
        // and one row deleted, 2 is no longer below the size 2, so row 0 is taken.
        if (port_row_ < 0 || port_row_ >= static_cast<int>(port_rows_.size())) port_row_ = 0;
        show_ports();
        load_port_fields();
    }
    if (!refr_cargo) return;
    cargo_rows_.clear();
    auto& c = est_.tmp_cargo();
    (void)c.set_order(estimate::kPointTag);
    for (auto st = c.go_top(); st && !c.eof(); st = c.skip(1)) {
        auto rec = estimate::Record::from_table(c);
        if (!rec) continue;
        cargo_rows_.push_back({static_cast<int>(rec->number("num_point")), cargo_cols(*rec)});
    }
    if (cargo_rows_.empty()) {
        show_cargoes();
        add_cargo();
    } else {
        if (cargo_row_ < 0 || cargo_row_ >= static_cast<int>(cargo_rows_.size())) cargo_row_ = 0;
        show_cargoes();
        load_cargo_fields();
    }
}

void car_ld::show_ports() {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(port_rows_.size());
    for (const auto& r : port_rows_) rows.push_back(r.cols);
    ports_.set_rows(std::move(rows));
}

void car_ld::show_cargoes() {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(cargo_rows_.size());
    for (const auto& r : cargo_rows_) rows.push_back(r.cols);
    cargoes_.set_rows(std::move(rows));
}

// An index outside the list is ignored and the old selection stays, which keeps port_row_ usable
// as an index elsewhere.
void car_ld::select_port(int row) {
    if (row < 0 || row >= static_cast<int>(port_rows_.size())) return;
    port_row_ = row;
    load_port_fields();
}

void car_ld::select_cargo(int row) {
    if (row < 0 || row >= static_cast<int>(cargo_rows_.size())) return;
    cargo_row_ = row;
    load_cargo_fields();
}

// Fills the edit fields from the table, not from the list's formatted text. The seek uses the
// order already active, so the point order must have been set before.
void car_ld::load_port_fields() {
    port_ = {};
    if (port_row_ < 0) return;
    auto& t = est_.tmp_est();
    auto found = t.seek(Value(static_cast<double>(port_number(port_row_))));
    if (!found || !*found) {
        // Without a record the fields stay blank except the status, which is taken from the list.
        port_.stat = port_rows_[static_cast<size_t>(port_row_)].cols[kPStat];
        return;
    }
    auto rec = estimate::Record::from_table(t);
    if (!rec) return;
    const auto& r = *rec;
    // The values follow the declaration order of PortFields, strings first and numbers last. Two
    // strings exchanged here would still compile.
    port_ = {r.text("mport"), r.text("cport"), r.text("stat"), r.text("unit"), r.text("ldred"), r.text("lterm"),
             r.text("pexp_cur"), r.number("qty"), r.number("ldrate"), r.number("pexp_am")};
}

// As load_port_fields, but a cargo without a record leaves every field blank.
void car_ld::load_cargo_fields() {
    cargo_ = {};
    if (cargo_row_ < 0) return;
    auto& t = est_.tmp_cargo();
    auto found = t.seek(Value(static_cast<double>(cargo_number(cargo_row_))));
    if (!found || !*found) return;
    auto rec = estimate::Record::from_table(t);
    if (!rec) return;
    const auto& r = *rec;
    cargo_ = {r.text("mcarg"), r.text("ccarg"), r.text("cunit"), r.text("frtcur"), r.text("frtun"),
              r.number("cqty"), r.number("frtrat"), r.number("grfrt"), r.number("compct")};
}

// Finds the record by number, checks the values and then stores them. True means that all the
// values went in; callers use it to decide whether to tell the route.
bool car_ld::write(engine::Table& t, int row, int number, const std::vector<std::pair<std::string, Value>>& values) {
    (void)t.set_order(estimate::kPointTag);
    auto found = t.seek(Value(static_cast<double>(number)));
    // Two different outcomes are caught here: the seek itself failed, or it worked and found no
    // such number.
    if (!found || !*found) {
        // The notice counts rows from 1, so row 0 is reported as "1 NOT FOUND ... ".
        if (auto* ui = est_.context().ui) ui->wait_notice(std::to_string(row + 1) + " NOT FOUND ... ", -1);
        return false;
    }
    // Codes are raw bytes: they go in as they are.
    const auto is_raw = [](const std::string& name) { return name == "mport" || name == "mcarg" || name == "kod_est"; };
    // A value the field cannot hold (a name longer than its width) is told, and nothing of
    // the edit is written, so that a code never goes in without its name. The row and the
    // edit fields then show what the record holds, not the value refused.
    const auto refused = [this, &t, row](const engine::Status& st) {
        if (auto* ui = est_.context().ui)
            ui->message("Not stored: " + data::from_native(st.message()), data::Buttons::ok, data::Icon::exclamation,
                        data::kTitle);
        show_stored(t, row);
        return false;
    };
    // A separate pass before any writing: with a name and a number in one edit, a number that does
    // not fit is found before the name is stored. Raw codes are not checked here.
    for (const auto& [name, v] : values)
        if (const engine::FieldDef* f = t.field(name); f && !is_raw(name))
            if (engine::Status st = engine::Table::check_value(*f, v); !st) return refused(st);
    for (const auto& [name, v] : values) {
        const engine::Status st = is_raw(name) ? t.replace_raw(name, v.text()) : t.replace(name, v);
        if (!st) return refused(st);
    }
    return true;
}

// Expects the table to stand on the record just sought by write. The table's address tells which
// of the two lists the row belongs to.
void car_ld::show_stored(engine::Table& t, int row) {
    auto rec = estimate::Record::from_table(t);
    if (!rec) return;
    if (&t == &est_.tmp_est() && row >= 0 && row < static_cast<int>(port_rows_.size())) {
        port_rows_[static_cast<size_t>(row)].cols = port_cols(*rec);
        show_ports();
        // The edit fields belong to the selected row, so they are reloaded only when that is the
        // row put back.
        if (row == port_row_) load_port_fields();
    } else if (&t == &est_.tmp_cargo() && row >= 0 && row < static_cast<int>(cargo_rows_.size())) {
        cargo_rows_[static_cast<size_t>(row)].cols = cargo_cols(*rec);
        show_cargoes();
        if (row == cargo_row_) load_cargo_fields();
    }
}

// With no row selected nothing is written and the result is false, so the callers do not tell the
// route either.
bool car_ld::write_port(const std::vector<std::pair<std::string, Value>>& values) {
    if (port_row_ < 0) return false;
    return write(est_.tmp_est(), port_row_, port_number(port_row_), values);
}

bool car_ld::write_cargo(const std::vector<std::pair<std::string, Value>>& values) {
    if (cargo_row_ < 0) return false;
    return write(est_.tmp_cargo(), cargo_row_, cargo_number(cargo_row_), values);
}

// Changes only the text on show; storing the value is left to the caller. The column must be below
// kPortColumns, since it is used as an index unchecked.
void car_ld::port_col(int col, const std::string& text) {
    if (port_row_ < 0) return;
    port_rows_[static_cast<size_t>(port_row_)].cols[static_cast<size_t>(col)] = text;
    show_ports();
}

void car_ld::cargo_col(int col, const std::string& text) {
    if (cargo_row_ < 0) return;
    cargo_rows_[static_cast<size_t>(cargo_row_)].cols[static_cast<size_t>(col)] = text;
    show_cargoes();
}

// The callback may be unset, and then nobody is told.
void car_ld::tell_route(bool rebuild) {
    if (route_refresh) route_refresh(rebuild);
}

// ---- port row -----------------------------------------------------------------------------

void car_ld::set_port(const std::string& code, const std::string& name) {
    port_col(kPName, name);
    // Compared before port_ takes the new code. The edit fields are filled before the write, so
    // that a refusal can put the stored values back over them.
    const bool changed = code != port_.mkod_port;
    port_.mkod_port = code;
    port_.port_name = name;
    if (changed && write_port({{"mport", Value(code)}, {"cport", Value(name)}})) tell_route(false);
}

bool car_ld::valid_stat(const std::string& stat_in) {
    const std::string stat = util::to_upper(trim(stat_in));
    // is_ld looks at the first character alone, so the length test is what refuses "LD". A
    // lower-case " l " passes, as it has become "L" by now.
    if (!is_ld(stat) || stat.size() != 1) return false;
    port_col(kPStat, stat);
    const bool changed = stat != trim(port_.stat);
    port_.stat = stat;
    // The write stands first in the condition, so it is done even for an unchanged status; only
    // the call to the route depends on a change.
    if (write_port({{"stat", Value(stat)}}) && changed) tell_route(false);
    return true;
}

bool car_ld::enter_qty() {
    // A quantity already present is never replaced by the proposal. Only the edit fields are
    // filled here; the list and the table change when valid_qty and set_unit are called.
    if (port_.qty != 0 || cargo_row_ < 0) return false;
    port_.qty = cargo_.cqty;
    port_.munit = cargo_.mcunit;
    return true;
}

void car_ld::valid_qty(double qty) {
    port_.qty = qty;
    port_col(kPQty, fmt(qty, 10, 3));
    if (write_port({{"qty", num(qty)}})) tell_route(false);
}

void car_ld::set_unit(const std::string& unit) {
    // The route is not told of a new unit, nor of the rate, ldred and lterm set below.
    port_col(kPUnit, unit);
    port_.munit = unit;
    (void)write_port({{"unit", Value(unit)}});
}

void car_ld::valid_ldrate(double rate) {
    port_.ldrate = rate;
    port_col(kPLdRate, fmt(rate, 8, 2));
    (void)write_port({{"ldrate", num(rate)}});
}

void car_ld::set_ldred(const std::string& ldred) {
    port_col(kPLdRed, ldred);
    port_.mldred = ldred;
    (void)write_port({{"ldred", Value(ldred)}});
}

void car_ld::set_lterm(const std::string& lterm) {
    port_col(kPLterm, lterm);
    port_.mlterm = lterm;
    (void)write_port({{"lterm", Value(lterm)}});
}

void car_ld::set_pexp(double amount, bool picked) {
    port_col(kPPexp, fmt(amount, 9, 2));
    // The list cell has been rewritten by now, but an equal amount needs no write and no call to
    // the route.
    if (amount == port_.mpexp_am) return;
    port_.mpexp_am = amount;
    if (!write_port({{"pexp_am", num(amount)}})) return;
    // A picked amount is in the base currency, so the currency is set with it. A typed amount
    // keeps the currency the row has.
    if (picked) {
        const std::string base = est_.context().settings.spr_cur;
        port_.mcur = base;
        port_col(kPCur, base);
        (void)write_port({{"pexp_cur", Value(base)}});
    }
    tell_route(false);
}

void car_ld::set_cur(const std::string& cur) {
    port_col(kPCur, cur);
    // Trimmed on both sides, so that padding alone does not count as a new currency.
    const bool changed = trim(cur) != trim(port_.mcur);
    port_.mcur = cur;
    if (!write_port({{"pexp_cur", Value(cur)}})) return;
    if (changed) tell_route(false);
    const std::string base = trim(est_.context().settings.spr_cur);
    // A blank or base currency needs no rate of exchange. For another one the rate is asked for as
    // of the context's date, or the system's when the context gives none.
    if (!trim(cur).empty() && trim(cur) != base) {
        auto& ctx = est_.context();
        (void)calc::get_roe(est_, cur, ctx.today ? ctx.today() : util::today());
    }
}

// ---- cargo row ----------------------------------------------------------------------------

double car_ld::calk_res() {
    const auto& c = cargo_;
    double gr = 0;
    // The gross freight is 0 until the rate, the quantity and both units are present, so a
    // half-filled row shows 0 and FRT_ACC is not called for it.
    if (c.frtrat != 0 && !trim(c.mfrtun).empty() && c.cqty != 0 && !trim(c.mcunit).empty())
        gr = calc::FRT_ACC(est_.context(), c.frtrat, c.mfrtun, c.cqty, c.mcunit);
    cargo_.grfrt = gr;
    return gr;
}

void car_ld::set_cargo(const std::string& code, const std::string& name) {
    cargo_col(kCName, name);
    // The code decides whether the record is written; the same code with another name changes the
    // list and the edit field only.
    const bool changed = code != cargo_.mcarg;
    cargo_.mcarg = code;
    cargo_.cargo_name = name;
    if (changed) (void)write_cargo({{"mcarg", Value(code)}, {"ccarg", Value(name)}});
}

void car_ld::freight_input(int col, const std::string& text, const std::string& field, engine::Value value) {
    // Calculated from cargo_, so the caller must have put the new value there first; otherwise the
    // gross freight would be that of the old value.
    const double gr = calk_res();
    cargo_col(col, text);
    cargo_col(kCGrFrt, fmt(gr, 12, 2));
    (void)write_cargo({{field, std::move(value)}, {"grfrt", num(gr)}});
}

void car_ld::valid_cqty(double qty) {
    cargo_.cqty = qty;
    freight_input(kCQty, fmt(qty, 10, 3), "cqty", num(qty));
}

void car_ld::set_cunit(const std::string& unit) {
    cargo_.mcunit = unit;
    freight_input(kCUnit, unit, "cunit", Value(unit));
}

void car_ld::set_frtcur(const std::string& cur) {
    // The currency takes no part in calk_res, so the gross freight stays as it is.
    cargo_.mfrtcur = cur;
    cargo_col(kCFrtCur, cur);
    (void)write_cargo({{"frtcur", Value(cur)}});
}

void car_ld::valid_frtrat(double rate) {
    cargo_.frtrat = rate;
    freight_input(kCFrtRat, fmt(rate, 12, 2), "frtrat", num(rate));
}

void car_ld::set_frtun(const std::string& unit) {
    cargo_.mfrtun = unit;
    freight_input(kCFrtUn, unit, "frtun", Value(unit));
}

void car_ld::valid_compct(double pct) {
    // The commission is not taken off the gross freight, so nothing is recalculated.
    cargo_.compct = pct;
    cargo_col(kCComPct, fmt(pct, 5, 2));
    (void)write_cargo({{"compct", num(pct)}});
}

// ---- adding and deleting ------------------------------------------------------------------

int car_ld::point_count() {
    // Counts the records of the whole route table, not the port rows. A failed count gives 0.
    auto n = est_.tmp_est().count();
    return n ? static_cast<int>(*n) : 0;
}

void car_ld::add_port() {
    // The first port in the list is a load port and later ones are discharge ports. The choice is
    // made before the new row is added, while the list can still be empty.
    const std::string stat = port_rows_.empty() ? "L" : "D";
    // Numbers stay unique even when a deletion left a gap (see renumber_points).
    const int number = point_count() + 1;
    auto& t = est_.tmp_est();
    if (t.append_blank()) {
        (void)t.replace({{"num_point", num(number)}, {"stat", Value(stat)}});
        (void)t.replace_raw("kod_est", est_.mkod_est);
    }
    // The row is built by hand, without rereading the table: blank cells and the status.
    std::vector<std::string> cols(kPortColumns);
    cols[kPStat] = stat;
    port_rows_.push_back({number, cols});
    port_row_ = static_cast<int>(port_rows_.size()) - 1;
    show_ports();
    port_ = {};
    port_.stat = stat;
    focus_ = Focus::port;
    tell_route(true);
}

void car_ld::add_cargo() {
    auto& t = est_.tmp_cargo();
    (void)t.set_order(estimate::kPointTag);
    int number = 1;
    // Under the point order the last record has the highest number. An empty table leaves the
    // number at 1.
    if (t.go_bottom() && !t.eof()) {
        auto v = t.get("num_point");
        if (v) number = static_cast<int>(v->number()) + 1;
    }
    if (t.append_blank()) {
        (void)t.replace({{"num_point", num(number)}});
        (void)t.replace_raw("kod_est", est_.mkod_est);
    }
    std::vector<std::string> cols(kCargoColumns);
    cargo_rows_.push_back({number, cols});
    cargo_row_ = static_cast<int>(cargo_rows_.size()) - 1;
    show_cargoes();
    // The previous cargo's values must go, or the next edit would calculate the new row's freight
    // from them.
    cargo_ = {};
    focus_ = Focus::cargo;
}

void car_ld::renumber_points() {
    auto& t = est_.tmp_est();
    (void)t.set_order(estimate::kPointTag);
    // The record numbers are collected first, because num_point is the key of the active order:
    // changing it during the walk could move a record and make skip miss or repeat one.
    std::vector<uint32_t> order;
    for (auto st = t.go_top(); st && !t.eof(); st = t.skip(1)) order.push_back(t.recno());
    int n = 0;
    for (uint32_t recno : order) {
        ++n;
        if (!t.go_to(recno)) continue;
        auto v = t.get("num_point");
        // Only numbers that differ are written: 1, 2, 4, 5 becomes 1, 2, 3, 4 with two writes.
        if (v && static_cast<int>(v->number()) != n) (void)t.replace("num_point", num(n));
    }
}

bool car_ld::delete_port(int row) {
    if (row < 0 || row >= static_cast<int>(port_rows_.size())) return false;
    auto* ui = est_.context().ui;
    const std::string name = trim(port_rows_[static_cast<size_t>(row)].cols[kPName]);
    // Without a user interface nobody can confirm, so nothing is deleted.
    if (!ui || ui->message("Delete " + name + " ?", data::Buttons::yes_no, data::Icon::question,
                           "Brinmoor ** Delete **") != data::Answer::yes)
        return false;
    auto& t = est_.tmp_est();
    (void)t.set_order(estimate::kPointTag);
    auto found = t.seek(Value(static_cast<double>(port_number(row))));
    if (!found || !*found || !t.delete_record()) return false;
    (void)t.pack();
    // The points after the deleted one move up at once, whether or not the Route window
    // is open: the port rows are then built with the numbers a later edit must seek.
    renumber_points();
    // Only the ports are rebuilt, as the cargoes have not changed. If the last port was deleted,
    // this adds a new load port.
    refresh_list(false);
    tell_route(true);
    return true;
}

bool car_ld::delete_cargo(int row) {
    if (row < 0 || row >= static_cast<int>(cargo_rows_.size())) return false;
    auto* ui = est_.context().ui;
    const std::string name = trim(cargo_rows_[static_cast<size_t>(row)].cols[kCName]);
    if (!ui || ui->message("Delete " + name + " ?", data::Buttons::yes_no, data::Icon::question,
                           "Brinmoor ** Delete **") != data::Answer::yes)
        return false;
    auto& t = est_.tmp_cargo();
    (void)t.set_order(estimate::kPointTag);
    auto found = t.seek(Value(static_cast<double>(cargo_number(row))));
    if (!found || !*found || !t.delete_record()) return false;
    (void)t.pack();
    (void)t.set_order(estimate::kPointTag);
    // Cargoes are not renumbered: after 2 is deleted from 1, 2, 3 the rows hold 1 and 3, and
    // add_cargo gives the next one 4. The full rebuild takes the remaining numbers from the table.
    refresh_list(true);
    return true;
}

}  // namespace windows
