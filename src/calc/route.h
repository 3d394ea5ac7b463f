#pragma once
// The route list: the route points of the current estimate as the Route window shows and
// edits them. It works out which legs are laden, keeps the points numbered 1, 2, 3 ... in
// route order, carries a change at one point through the rest of the route, and holds the
// rules by which one edit field fills another. The window only shows what this holds and
// forwards the person's edits to it.
//
// Edits: the window calls a field's `valid_*` only when the person changed the field, and
// its `enter_*` when the cursor enters it; rules that run another field's validation here
// do so directly.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calc/list_models.h"
#include "util/datetime.h"
#include "estimate/current_estimate.h"
#include "estimate/layouts.h"
#include "estimate/record.h"

namespace calc {

using namespace util;

class Laytime;

// The list's columns, in order.
enum RouteColumn {
    kColPort,      // port code (hidden)
    kColName,      // port name
    kColStat,      // status
    kColDist,      // distance 5.0
    kColDsSea,     // sea days 7.3
    kColArr,       // arrival (hidden in days mode)
    kColWArr,      // its weekday (hidden in days mode)
    kColDep,       // departure (hidden in days mode)
    kColWDep,      // its weekday (hidden in days mode)
    kColDsPort,    // days in port 7.3
    kColPexp,      // port expenses 9.2
    kColCur,       // their currency
    kRouteColumns
};

// The edit fields under the list, for the selected row.
struct RouteFields {
    std::string mkod_port;  // port code (4 raw bytes)
    std::string port_name;
    std::string stat;
    double dist = 0;
    double dssea = 0;
    DateTime arr;
    std::string warr;
    DateTime dep;
    std::string wdep;
    double dsport = 0;
    double mpexp_am = 0;
    std::string mcur;
};

class list_route {
public:
    using Row = std::array<std::string, kRouteColumns>;

    explicit list_route(estimate::CurrentEstimate& est);

    // --- The list
    // Works out the laden flags, renumbers the points from 1 and fills the list; with
    // `not_clear` the rows are rewritten in place, else the list is rebuilt. An empty
    // route gets its first point as ADD Port would add it.
    void refresh_list(bool not_clear = true);
    const std::vector<Row>& rows() const { return rows_; }
    // The rows as the window shows them, told of every change this list makes.
    util::TextRowModel& model() { return model_; }
    static const std::vector<std::string>& headers();
    // Columns shown in the current mode (the date-times only in calendar mode).
    bool column_visible(int column) const;
    int selected() const { return selected_; }  // row number from 1; 0 with no rows
    // Selects a row and loads the edit fields from it.
    void select(int row);
    const RouteFields& fields() const { return fields_; }

    // --- Enabling rules of the edit fields (calendar mode "C", days mode "D")
    bool calendar_mode() const;
    bool stat_enabled() const;     // not on a load or discharge port
    bool dist_enabled() const;     // first row only
    bool dssea_enabled() const;    // days mode
    bool datetimes_shown() const;  // calendar mode: arrival, departure and their buttons
    bool dsport_enabled() const;   // days mode
    bool recalc_port_enabled() const;  // rows after the first
    // Whether the window puts the cursor in the port field (after ADD Port).
    bool focus_port() const { return focus_port_; }

    // --- Recalculation
    // Recomputes the route from point `start_i`: "S" from the voyage start, "A" keeping
    // that point's arrival, "D" keeping its departure. Points before it never change.
    void calc_route(int start_i, const std::string& a_d);
    void recalc_route() { calc_route(1, "S"); }
    void recalc_from_arrival() { calc_route(selected_, "A"); }
    void recalc_from_departure() { calc_route(selected_, "D"); }
    void recalc_from_port() { calc_route(selected_ - 1, "D"); }

    // The date-time at which `add_choice` days of laytime, counted under terms `tl` from
    // `dtm_from`, run out. Empty when an argument is empty or 0, when the terms are not
    // found, and when their excepted period leaves no time of the week to count.
    DateTime lay_add(DateTime dtm_from, const std::string& tl, double add_choice);

    // --- Field rules for the selected row
    void set_port(const std::string& code, const std::string& name);
    void valid_stat(const std::string& stat);
    void valid_dist(double dist);
    void enter_dssea();
    void valid_dssea(double dssea);
    void enter_arr();
    void valid_arr(DateTime arr);
    void enter_dep();
    void valid_dep(DateTime dep);
    void enter_dsport();
    void valid_dsport(double dsport);
    // `picked`: the amount came from the port-expenses reference (its currency is the base).
    void set_pexp(double amount, bool picked);
    void set_cur(const std::string& cur);
    void add_port();
    // The Delete key on a row: asks, then deletes its point. True when deleted.
    bool delete_row(int row);
    // The person dragged row `from` to position `to` (row numbers from 1).
    void move_row(int from, int to);

    // Called when a point the Cargo window shows changed (the app connects the window).
    std::function<void()> cargo_refresh;

private:
    struct Point {
        uint32_t recno = 0;
        estimate::Record rec;
    };
    std::vector<Point> load_points();
    // Whether the leg arriving at each point is laden, from the points' statuses.
    static std::vector<bool> laden_legs(const std::vector<Point>& points);
    // The point of row `row`, found by its number; a notice when there is none.
    std::optional<Point> point_of_row(int row);
    // Writes a point back; a refusal is reported (once per recalculation) and the list
    // shows the stored values again.
    bool store(const Point& p);
    void reload_rows();
    bool store_fields(int row, const std::vector<std::pair<std::string, engine::Value>>& values);
    Row row_of(const estimate::Record& rec) const;
    void load_fields();
    void notify_cargo();
    double speed_of_leg(bool laden) const;
    double ldr_days(Laytime& lt, const estimate::Record& rec);
    // The leg into the selected row as its entry rules look it up: the speed of the leg,
    // the previous departure and the distance (asked when unknown); no distance when the
    // row is the first, the leg has no speed or a port is missing.
    struct Leg {
        double speed = 0;
        double dist = 0;
        DateTime prev_dep;
    };
    Leg entry_leg();

    // Each public change of the list ends by telling the model (the outermost one, when
    // one change runs others): rebuilt, a row added, removed or moved, or rows changed.
    struct Publish {
        explicit Publish(list_route& l) : l_(l) { ++l_.publishing_; }
        ~Publish() {
            if (--l_.publishing_ == 0) l_.publish();
        }
        list_route& l_;
    };
    void publish();
    enum class Change { cells, rebuilt, added, removed, moved };

    estimate::CurrentEstimate& est_;
    std::vector<Row> rows_;
    RouteListModel model_;
    int publishing_ = 0;
    Change change_ = Change::cells;
    int change_row_ = 0, change_to_ = 0;  // rows from 0: the row removed, or moved and where to
    int selected_ = 0;
    RouteFields fields_;
    bool focus_port_ = false;
    bool batch_ = false;
    engine::Status batch_failure_;
};

}  // namespace calc
