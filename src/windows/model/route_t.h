#pragma once
// The Route window without its widgets: which of its views is shown (the route list in
// calendar or days mode, the bunker list, the laytime list), the caption and the option
// buttons that go with it, the voyage start, and the row models of the three lists.

#include <string>

#include "calc/lists.h"
#include "calc/route.h"
#include "util/row_model.h"

namespace windows {

enum class RouteButton { OpRoute, OpCalend, OpDays, OpResBunk, OpResDs };

// The route list as the window shows it: the list's twelve columns, with a red mark on a
// Sunday or Saturday weekday.
class RouteRows : public util::RowModel {
public:
    explicit RouteRows(const calc::list_route& route) : route_(route) {}
    int row_count() const override { return static_cast<int>(rows_.size()); }
    int column_count() const override { return calc::kRouteColumns; }
    std::string header(int column) const override;
    std::string cell(int row, int column) const override;
    util::CellMark mark(int row, int column) const override;
    util::Align align(int column) const override;
    // Takes the rows of the route list, telling the views only what changed.
    void update();

private:
    const calc::list_route& route_;
    std::vector<calc::list_route::Row> rows_;
};

class route_t {
public:
    explicit route_t(estimate::CurrentEstimate& est);

    std::string caption() const;
    const std::string& typ_class() const { return typ_class_; }  // "R", "B" or "S"
    const std::string& typ_list() const { return typ_list_; }    // "C" or "D"

    // Rebuilds the route list; with `refr_all` also re-applies the start, settles the
    // estimate's mode (from the setting when it has none) and shows the route in it.
    void refresh_list(bool refr_all);
    // Shows view `what_do` ("R", "B", "S"); for "R" in route mode `mtyp_list`. Switching
    // modes recalculates nothing. False when nothing changed.
    bool swi_typlist(const std::string& what_do, const std::string& mtyp_list);
    // Which option button is offered, and which is pressed.
    bool button_visible(RouteButton b) const;
    bool button_checked(RouteButton b) const;

    // The start (TxtStart) typed: its weekday shows beside it; in calendar mode a first
    // point without arrival arrives at the start.
    void valid_start(util::DateTime start);
    util::DateTime start() const;
    std::string start_weekday() const;
    // "Recalculate Route": the whole route from the start; the route timing then has the
    // open results refreshed.
    void recalc_route();

    calc::list_route& route() { return route_; }
    RouteRows& route_rows() { return rows_; }
    // Rows of the list after every route change (the window calls it after each edit).
    void rows_changed() { rows_.update(); }

    calc::list_bunk& bunk() { return bunk_; }
    calc::list_ds& ds() { return ds_; }
    util::TextRowModel& bunk_rows() { return bunk_rows_; }
    util::TextRowModel& ds_rows() { return ds_rows_; }
    // Recomputes the bunker or laytime list (when it is shown).
    void refresh_bunk();
    void refresh_ds();

private:
    estimate::CurrentEstimate& est_;
    calc::list_route route_;
    RouteRows rows_;
    calc::list_bunk bunk_;
    calc::list_ds ds_;
    util::TextRowModel bunk_rows_, ds_rows_;
    std::string typ_class_ = "R";
    std::string typ_list_ = "C";
};

}  // namespace windows
