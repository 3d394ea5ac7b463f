#pragma once
// The Cargo & L/D Ports window without its widgets: the load and discharge ports of the
// route and the cargoes of the current estimate, each row knowing the number of the record
// it shows, the edit fields of the selected rows, and what each edit writes. Every edit
// goes straight into the working tables; the window holds nothing of its own.

#include <functional>
#include <string>
#include <vector>

#include "estimate/current_estimate.h"
#include "util/row_model.h"

namespace windows {

// The edit fields of the selected port row (codes as raw bytes).
struct PortFields {
    std::string mkod_port, port_name, stat, munit, mldred, mlterm, mcur;
    double qty = 0, ldrate = 0, mpexp_am = 0;
};

// The edit fields of the selected cargo row.
struct CargoFields {
    std::string mcarg, cargo_name, mcunit, mfrtcur, mfrtun;
    double cqty = 0, frtrat = 0, grfrt = 0, compct = 0;
};

class car_ld {
public:
    explicit car_ld(estimate::CurrentEstimate& est);

    std::string caption() const { return "Cargo & LOAD / DISCH Ports"; }

    // Rebuilds the port list (and the cargo list with `refr_cargo`): a route without a load
    // or discharge port gets a load port at its end, an estimate without cargo its first.
    void refresh_list(bool refr_cargo = false);

    util::TextRowModel& ports() { return ports_; }
    util::TextRowModel& cargoes() { return cargoes_; }
    // Row indexes from 0; -1 with no rows.
    int port_row() const { return port_row_; }
    int cargo_row() const { return cargo_row_; }
    // The record number (num_point) a row stands for.
    int port_number(int row) const;
    int cargo_number(int row) const;
    void select_port(int row);
    void select_cargo(int row);
    const PortFields& port() const { return port_; }
    const CargoFields& cargo() const { return cargo_; }

    // --- Port row edits (each called when the person changed the field)
    void set_port(const std::string& code, const std::string& name);
    // "L" or "D"; anything else is refused (false) and nothing changes.
    bool valid_stat(const std::string& stat);
    // Entering an empty quantity with a cargo selected proposes that cargo's quantity and
    // unit; true when it did (the field then counts as changed).
    bool enter_qty();
    void valid_qty(double qty);
    void set_unit(const std::string& unit);
    void valid_ldrate(double rate);
    void set_ldred(const std::string& ldred);
    void set_lterm(const std::string& lterm);
    // `picked`: the amount came from the port-expenses reference (in the base currency).
    void set_pexp(double amount, bool picked);
    void set_cur(const std::string& cur);

    // --- Cargo row edits
    void set_cargo(const std::string& code, const std::string& name);
    void valid_cqty(double qty);
    void set_cunit(const std::string& unit);
    void set_frtcur(const std::string& cur);
    void valid_frtrat(double rate);
    void set_frtun(const std::string& unit);
    void valid_compct(double pct);
    // Gross freight of the selected cargo from its edit fields.
    double calk_res();

    void add_port();
    void add_cargo();
    // The Delete key: asks, then deletes the row's record. True when deleted.
    bool delete_port(int row);
    bool delete_cargo(int row);

    // Whether the window puts the cursor in the port or cargo field (after an ADD).
    enum class Focus { none, port, cargo };
    Focus focus() const { return focus_; }

    // The Route window's list, when that window is open: rebuilt (`true`) after ports were
    // added or deleted, rewritten in place otherwise.
    std::function<void(bool rebuild)> route_refresh;

private:
    struct Row {
        int num = 0;
        std::vector<std::string> cols;
    };
    void load_port_fields();
    void load_cargo_fields();
    void show_ports();
    void show_cargoes();
    // Writes fields of the record numbered `num` in a working table; a notice made of the
    // row's position when there is none.
    bool write(engine::Table& t, int row, int num, const std::vector<std::pair<std::string, engine::Value>>& values);
    // The row `row` of that table's list, and the edit fields, as its current record holds them.
    void show_stored(engine::Table& t, int row);
    bool write_port(const std::vector<std::pair<std::string, engine::Value>>& values);
    bool write_cargo(const std::vector<std::pair<std::string, engine::Value>>& values);
    void port_col(int col, const std::string& text);
    void cargo_col(int col, const std::string& text);
    // A value the gross freight depends on: shown and stored together with the new gross freight.
    void freight_input(int col, const std::string& text, const std::string& field, engine::Value value);
    void tell_route(bool rebuild);
    // Route points numbered 1..n in route order, so that every number is held once.
    void renumber_points();
    int point_count();

    estimate::CurrentEstimate& est_;
    util::TextRowModel ports_;
    util::TextRowModel cargoes_;
    std::vector<Row> port_rows_, cargo_rows_;
    int port_row_ = -1, cargo_row_ = -1;
    PortFields port_;
    CargoFields cargo_;
    Focus focus_ = Focus::none;
};

// Columns of the two lists as the window shows them (the hidden code and number columns
// are kept beside the rows, not in the list).
enum PortColumn { kPName, kPStat, kPQty, kPUnit, kPLdRate, kPLdRed, kPLterm, kPPexp, kPCur, kPortColumns };
enum CargoColumn { kCName, kCQty, kCUnit, kCFrtCur, kCFrtRat, kCFrtUn, kCGrFrt, kCComPct, kCargoColumns };

}  // namespace windows
