/*
 * Drives the three views of the Route window over the current estimate. typ_class_ holds the view
 * shown and typ_list_ the route mode; the caption and the option buttons are derived from these
 * two. swi_typlist changes them and refreshes the list it switches to, while refresh_list settles
 * the mode from the header or the setting and then goes through swi_typlist. The lists do the
 * calculating, and their rows are copied into row models, so a change in a list shows once its row
 * model has been updated.
 */
#include "windows/model/route_t.h"

#include "util/numbers.h"
#include "util/text.h"
#include "estimate/layouts.h"

namespace windows {

namespace {

using util::Align;

bool weekend(const std::string& wd) { return wd == "Sun" || wd == "Sat"; }

std::vector<util::Align> bunk_aligns() {
    return {Align::left,  Align::center, Align::right, Align::right, Align::right,
            Align::right, Align::right,  Align::right, Align::right};
}

}  // namespace

// ---- RouteRows ------------------------------------------------------------------------------

std::string RouteRows::header(int column) const {
    switch (column) {
    case calc::kColName: return "Port";
    case calc::kColDist: return "Dist";
    case calc::kColDsSea: return "DS Sea";
    case calc::kColArr: return "ARRIVAL";
    case calc::kColDep: return "DEPARTURE";
    case calc::kColDsPort: return "DS Port";
    case calc::kColPexp: return "PortExp";
    case calc::kColCur: return "CUR";
    default: return "";
    }
}

std::string RouteRows::cell(int row, int column) const {
    if (row < 0 || row >= row_count() || column < 0 || column >= calc::kRouteColumns) return {};
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// A row or column out of range gives an empty cell text, which is no weekend day, so it needs no
// check of its own.
util::CellMark RouteRows::mark(int row, int column) const {
    if ((column == calc::kColWArr || column == calc::kColWDep) && weekend(cell(row, column))) return util::CellMark::red;
    return util::CellMark::none;
}

util::Align RouteRows::align(int column) const {
    switch (column) {
    case calc::kColDist:
    case calc::kColDsSea:
    case calc::kColDsPort:
    case calc::kColPexp: return Align::right;
    case calc::kColStat: return Align::center;
    default: return Align::left;
    }
}

// Compares the route's rows with the copy kept here, which is what the views read. A different row
// count resets the whole model, with the copy replaced between begin_reset and end_reset.
void RouteRows::update() {
    const auto& fresh = route_.rows();
    if (fresh.size() != rows_.size()) {
        begin_reset();
        rows_ = fresh;
        end_reset();
        return;
    }
    // One range covers all the changes: if rows 2 and 5 differ, 2 to 5 is announced, including the
    // unchanged rows between them. When nothing differs, first stays -1 and the views hear
    // nothing.
    int first = -1, last = -1;
    for (size_t i = 0; i < fresh.size(); ++i)
        if (fresh[i] != rows_[i]) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            rows_[i] = fresh[i];
        }
    if (first >= 0) notify_changed(first, last);
}

// ---- route_t --------------------------------------------------------------------------------

route_t::route_t(estimate::CurrentEstimate& est)
    : est_(est),
      route_(est),
      rows_(route_),
      bunk_(est),
      ds_(est),
      bunk_rows_(calc::list_bunk::headers(), bunk_aligns()),
      ds_rows_(ds_.headers(), {Align::left, Align::right, Align::right, Align::right, Align::left, Align::right}) {}

std::string route_t::caption() const {
    return typ_list_ == "D" ? "ROUTE (Days In Sea & Ports )" : "ROUTE (Calendar )";
}

void route_t::refresh_list(bool refr_all) {
    route_.refresh_list(false);
    rows_.update();
    if (!refr_all) return;
    // Stores the start again and, in calendar mode, fills in the first point's arrival and sea
    // days from it.
    valid_start(start());
    std::string mode = util::trim(est_.voy.text("z_cal_ds"));
    if (mode != "C" && mode != "D") {
        mode = std::string(1, est_.context().settings.spr_isroefix ? 'D' : 'C');
        // Has to be written here, since swi_typlist stores a mode just when it differs from
        // typ_list_. An estimate without a mode that settles on "C" while the window is already in
        // "C" would otherwise keep none.
        est_.voy.set("z_cal_ds", engine::Value(mode));
    }
    // A new or opened estimate is shown in its own mode even when the window shows it already.
    typ_class_.clear();
    // An empty typ_class_ matches no view, so this call gets past the early return and ends in the
    // route view, even if the bunker or laytime list was showing.
    swi_typlist("R", mode);
}

bool route_t::swi_typlist(const std::string& what_do, const std::string& mtyp_list) {
    // The mode counts just for the route view; with "B" or "S" the second argument is ignored and
    // typ_list_ keeps the mode to come back to.
    const bool mode_change = what_do == "R" && mtyp_list != typ_list_;
    if (what_do == typ_class_ && !mode_change) return false;
    typ_class_ = what_do;
    if (mode_change) {
        typ_list_ = mtyp_list;
        est_.voy.set("z_cal_ds", engine::Value(mtyp_list));
    }
    if (what_do == "R") {
        route_.refresh_list(true);
        rows_.update();
    } else if (what_do == "B") {
        refresh_bunk();
    } else if (what_do == "S") {
        refresh_ds();
    }
    return true;
}

// From the bunker or laytime list just the button of the current mode is offered, as the way back
// to the route. In view "B" with mode "C", OpCalend is visible but not pressed and OpDays is
// hidden.
bool route_t::button_visible(RouteButton b) const {
    switch (b) {
    case RouteButton::OpRoute: return false;
    case RouteButton::OpCalend: return typ_class_ == "R" || typ_list_ == "C";
    case RouteButton::OpDays: return typ_class_ == "R" || typ_list_ == "D";
    default: return true;
    }
}

bool route_t::button_checked(RouteButton b) const {
    switch (b) {
    case RouteButton::OpCalend: return typ_class_ == "R" && typ_list_ == "C";
    case RouteButton::OpDays: return typ_class_ == "R" && typ_list_ == "D";
    case RouteButton::OpResBunk: return typ_class_ == "B";
    case RouteButton::OpResDs: return typ_class_ == "S";
    default: return false;
    }
}

util::DateTime route_t::start() const { return est_.voy.datetime("z_start"); }
std::string route_t::start_weekday() const { return util::weekday_text(start()); }

void route_t::valid_start(util::DateTime start) {
    est_.voy.set("z_start", engine::Value(start));
    // The start itself is already stored at this point; in days mode, or with an empty start, the
    // route is left as it is.
    if (util::trim(est_.voy.text("z_cal_ds")) == "D" || start.empty()) return;
    auto& t = est_.tmp_est();
    (void)t.set_order(estimate::kPointTag);
    // Finds the first point by its number in the order set just above. An estimate without that
    // point has nothing to adjust.
    auto found = t.seek(engine::Value(1.0));
    if (!found || !*found) return;
    auto arr = t.get("arr");
    // An arrival already entered is kept, and the sea days become the time between start and
    // arrival. An empty one takes the start, which makes the sea days 0.
    util::DateTime first = arr ? arr->datetime() : util::DateTime{};
    if (first.empty()) {
        first = start;
        (void)t.replace({{"arr", engine::Value(first)}, {"warr", engine::Value(util::weekday_text(first))}});
    }
    (void)t.replace("dssea", engine::Value(util::round_to(util::days_between(start, first), 3)));
    route_.refresh_list(true);
    rows_.update();
}

void route_t::recalc_route() {
    route_.recalc_route();
    rows_.update();
}

void route_t::refresh_bunk() {
    bunk_.refresh_list();
    bunk_rows_.set_rows(bunk_.list().ListBunk);
}

void route_t::refresh_ds() {
    // The list is built for the current mode, so its headers are read again after the refresh and
    // not just at construction.
    ds_.refresh_list(typ_list_);
    ds_rows_.set_headers(ds_.headers());
    ds_rows_.set_rows(ds_.list().ListDS);
}

}  // namespace windows
