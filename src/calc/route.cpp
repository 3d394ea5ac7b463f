/*
 * Works on the route points of the estimate's temporary table: load_points copies them into
 * memory, a change is made there, store writes a point back by record number, and the row texts
 * and edit fields are read out again. refresh_list settles laden flags and numbering, and
 * calc_route carries dates from point to point and ends by calling it. Row lookups use the number
 * as key, so they rest on that numbering being current. Changes to the rows collect in rows_ and
 * change_, and publish passes them to the model when the outermost Publish guard ends.
 */
#include "calc/route.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "calc/dist.h"
#include "calc/laytime.h"
#include "util/numbers.h"
#include "util/text.h"
#include "calc/roe.h"

namespace calc {

using namespace util;

namespace {

using engine::Value;

constexpr double kMinutesDay = 1440;
constexpr double kMinuteSlack = 1e-6;

// A missing status comes back as a space, so callers can compare one character without testing for
// an empty text.
char stat_of(const estimate::Record& r) {
    const std::string s = r.text("stat");
    return s.empty() ? ' ' : s[0];
}
char stat_of(const std::string& s) { return s.empty() ? ' ' : s[0]; }
bool is_ld(char stat) { return stat == kStatLoad || stat == kStatDisch; }
Value days_value(double days) { return Value(round_to(days, 3)); }

std::string num3(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d", n);
    return buf;
}

}  // namespace

// Keeps a reference, so the estimate must outlive this object.
list_route::list_route(estimate::CurrentEstimate& est) : est_(est) {}

// Eight titles for twelve columns: the port code, status and weekday columns have none here, so a
// RouteColumn value is not an index into this list.
const std::vector<std::string>& list_route::headers() {
    static const std::vector<std::string> h = {"Port", "Dist", "DS Sea", "ARRIVAL", "DEPARTURE", "DS Port", "PortExp",
                                               "CUR"};
    return h;
}

// Any value but 'D' means calendar mode, an empty one included.
bool list_route::calendar_mode() const { return stat_of(est_.voy.text("z_cal_ds")) != 'D'; }

// The range test relies on arrival, departure and their weekdays standing next to each other in
// RouteColumn. Numbers outside the list, kRouteColumns itself included, give false.
bool list_route::column_visible(int column) const {
    if (column == kColPort) return false;
    if (column >= kColArr && column <= kColWDep) return calendar_mode();
    return column >= 0 && column < kRouteColumns;
}

bool list_route::stat_enabled() const { return !is_ld(stat_of(fields_.stat)); }
// calc_route looks up the distance of later legs and overwrites it; the first point's distance has
// no earlier port to be looked up from and is used as entered.
bool list_route::dist_enabled() const { return selected_ == 1; }
bool list_route::dssea_enabled() const { return !calendar_mode(); }
bool list_route::datetimes_shown() const { return calendar_mode(); }
bool list_route::dsport_enabled() const { return !calendar_mode(); }
// This recalculation starts from the departure of the row above, so there must be one.
bool list_route::recalc_port_enabled() const { return selected_ > 1; }

// A speed of 0 is passed on as it is; calc_route then counts no sea time for the leg.
double list_route::speed_of_leg(bool laden) const {
    return laden ? est_.voy.number("z_sl1") : est_.voy.number("z_sb1");
}

std::vector<list_route::Point> list_route::load_points() {
    std::vector<Point> points;
    auto& t = est_.tmp_est();
    (void)t.set_order(estimate::kPointTag);
    for (auto st = t.go_top(); st && !t.eof(); st = t.skip(1)) {
        auto rec = estimate::Record::from_table(t);
        // The record number is kept with the copy because store finds the point by it, even after
        // num_point has changed.
        if (rec) points.push_back({t.recno(), std::move(*rec)});
    }
    return points;
}

bool list_route::store(const Point& p) {
    auto& t = est_.tmp_est();
    engine::Status st = t.go_to(p.recno);
    if (st) st = p.rec.write_to(t);
    if (st) return true;
    // A value the point's fields cannot hold (days in port of a departure typed long
    // before the arrival ...) leaves the point as it was: the person is told, and the
    // list shows again what the point holds.
    if (batch_) {
        // During a recalculation the first refusal is kept and later ones are dropped, so one
        // message can be shown at the end instead of one per point.
        if (batch_failure_.is_ok()) batch_failure_ = st;
        return false;
    }
    if (est_.context().ui)
        est_.context().ui->message("Not stored: " + st.message(), data::Buttons::ok, data::Icon::exclamation,
                                   "Kovran");
    reload_rows();
    return false;
}

void list_route::publish() {
    ListRows rows = list_rows(rows_);
    const Change change = change_;
    // Reset before the model is told, so that the next change counts as a plain cell change unless
    // it says otherwise.
    change_ = Change::cells;
    switch (change) {
    case Change::rebuilt: model_.reset_rows(std::move(rows)); return;
    case Change::added:
        // Told as an insertion when the model is exactly one row short, say 4 rows shown and 5
        // now. With any other difference set_rows below does the whole work.
        if (rows.size() == static_cast<size_t>(model_.row_count()) + 1) {
            model_.insert_rows(model_.row_count(), {rows.back()});
        }
        break;
    case Change::removed:
        if (rows.size() + 1 == static_cast<size_t>(model_.row_count())) model_.remove_rows(change_row_, 1);
        break;
    case Change::moved: model_.move_rows(change_row_, 1, change_to_); break;
    case Change::cells: break;
    }
    // Whatever else changed with it (renumbering, a recalculation) as changed rows.
    model_.set_rows(std::move(rows));
}

void list_route::reload_rows() {
    rows_.clear();
    for (const auto& p : load_points()) rows_.push_back(row_of(p.rec));
    // A selection past the end moves to the last row: 5 becomes 4 when four rows are left, and 0
    // when none are. refresh_list goes back to row 1 instead.
    if (selected_ > static_cast<int>(rows_.size())) selected_ = static_cast<int>(rows_.size());
    load_fields();
}

std::optional<list_route::Point> list_route::point_of_row(int row) {
    auto& t = est_.tmp_est();
    auto found = t.seek(Value(static_cast<double>(row)));
    if (found && *found) {
        auto rec = estimate::Record::from_table(t);
        if (rec) return Point{t.recno(), std::move(*rec)};
    }
    if (est_.context().ui) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%10d", row);
        est_.context().ui->wait_notice(std::string(buf) + " NOT FOUND ... ", 1);
    }
    return std::nullopt;
}

// Reads the whole point, replaces the named fields and writes it back, so the other fields keep
// their values. False when the row is not found or the write is refused.
bool list_route::store_fields(int row, const std::vector<std::pair<std::string, Value>>& values) {
    auto p = point_of_row(row);
    if (!p) return false;
    for (const auto& [name, v] : values) p->rec.set(name, v);
    return store(*p);
}

list_route::Row list_route::row_of(const estimate::Record& r) const {
    Row row;
    row[kColPort] = r.text("mport");
    row[kColName] = r.text("cport");
    row[kColStat] = r.text("stat");
    row[kColDist] = fmt(r.number("dist"), 5, 0);
    row[kColDsSea] = fmt(r.number("dssea"), 7, 3);
    row[kColArr] = datetime_text(r.datetime("arr"));
    row[kColWArr] = r.text("warr");
    row[kColDep] = datetime_text(r.datetime("dep"));
    row[kColWDep] = r.text("wdep");
    row[kColDsPort] = fmt(r.number("dsport"), 7, 3);
    row[kColPexp] = fmt(r.number("pexp_am"), 9, 2);
    row[kColCur] = r.text("pexp_cur");
    return row;
}

void list_route::notify_cargo() {
    // The hook is empty until a window is connected, and calling an empty std::function throws.
    if (cargo_refresh) cargo_refresh();
}

std::vector<bool> list_route::laden_legs(const std::vector<Point>& points) {
    // From a load port on, until a discharge port is followed by a load port, by a call
    // without status, or by a canal or other call with no discharge port later in the route.
    std::vector<bool> out(points.size());
    bool laden = false;
    char prev = ' ';
    for (size_t i = 0; i < points.size(); ++i) {
        const char stat = stat_of(points[i].rec);
        // A call without status ends the laden stretch whatever came before it; the legs then stay
        // unladen until after the next load port.
        if (stat == ' ' || (prev == kStatDisch && stat == kStatLoad)) {
            laden = false;
        } else if (laden && prev == kStatDisch && (stat == kStatCanal || stat == kStatOther)) {
            laden = std::any_of(points.begin() + static_cast<long>(i) + 1, points.end(),
                                [](const Point& p) { return stat_of(p.rec) == kStatDisch; });
        }
        // Recorded before a load port sets the flag, because the entry describes the leg arriving
        // here. Load, discharge, canal, discharge gives false, true, true, true; without the last
        // discharge the canal leg is false.
        out[i] = laden;
        if (stat == kStatLoad) laden = true;
        prev = stat;
    }
    return out;
}

void list_route::refresh_list(bool not_clear) {
    // When calc_route calls this, its own guard is still open, so the model is told once, after
    // both are done.
    Publish publish_after(*this);
    // Emptied and rebuilt, the list is told so (unless the change that rebuilds it is a
    // row removed or moved, told as such); rewritten in place, only the rows whose texts
    // changed are.
    if (!not_clear && change_ == Change::cells) change_ = Change::rebuilt;
    auto points = load_points();
    if (points.empty()) {
        add_port();
        return;
    }
    const std::vector<bool> laden = laden_legs(points);
    for (size_t i = 0; i < points.size(); ++i) {
        bool changed = points[i].rec.logical("IsL") != laden[i];
        points[i].rec.set("IsL", Value(static_cast<bool>(laden[i])));

        const int number = static_cast<int>(i) + 1;
        const int old = static_cast<int>(std::lround(points[i].rec.number("num_point")));
        // After point 2 of three is removed, the old number 3 becomes 2 here. All points are
        // already in memory, so writing new numbers cannot disturb the walk through the table.
        if (old != number) {
            if (est_.context().ui)
                est_.context().ui->wait_notice("NUM_POINT " + num3(old) + "->" + num3(number), 0.1);
            points[i].rec.set("num_point", Value(static_cast<double>(number)));
            changed = true;
        }
        if (changed) store(points[i]);
    }

    rows_.clear();
    for (const auto& p : points) rows_.push_back(row_of(p.rec));
    if (selected_ < 1 || selected_ > static_cast<int>(rows_.size())) selected_ = 1;
    load_fields();
}

void list_route::select(int row) {
    Publish publish_after(*this);
    if (row < 1 || row > static_cast<int>(rows_.size())) return;
    selected_ = row;
    focus_port_ = false;
    load_fields();
}

void list_route::load_fields() {
    // Cleared first, so a row that cannot be found or read leaves blank fields and not those of
    // the row selected before.
    fields_ = {};
    if (selected_ < 1 || selected_ > static_cast<int>(rows_.size())) return;
    auto& t = est_.tmp_est();
    auto found = t.seek(Value(static_cast<double>(selected_)));
    if (!found || !*found) return;
    auto rec = estimate::Record::from_table(t);
    if (!rec) return;
    const auto& r = *rec;
    fields_.mkod_port = r.text("mport");
    fields_.port_name = r.text("cport");
    fields_.stat = r.text("stat");
    fields_.dist = r.number("dist");
    fields_.dssea = r.number("dssea");
    fields_.arr = r.datetime("arr");
    fields_.warr = r.text("warr");
    fields_.dep = r.datetime("dep");
    fields_.wdep = r.text("wdep");
    fields_.dsport = r.number("dsport");
    fields_.mpexp_am = r.number("pexp_am");
    fields_.mcur = r.text("pexp_cur");
}

double list_route::ldr_days(Laytime& lt, const estimate::Record& r) {
    return lt.PRVD_LDR(r.number("qty"), r.text("unit"), r.number("ldrate"), r.text("ldred"));
}

// Walks day by day from the start and uses up the laytime in the two counted windows of a day:
// midnight to first_end, and second_begin to midnight. If counting stops at 12:00 daily, 0.25 day
// (360 minutes) from 10:00 takes 120 minutes that day and 240 the next, and so ends at 04:00.
DateTime list_route::lay_add(DateTime dtm_from, const std::string& tl, double add_choice) {
    if (add_choice == 0 || blank(tl) || dtm_from.empty()) return {};
    Laytime lt(est_.context());
    auto terms = lt.find_terms(tl);
    if (!terms) return {};
    const WeekTable week = week_table(*terms);
    // Terms that except the whole week leave no time to count: laytime never runs out,
    // which the route treats like terms it cannot use.
    if (counted_hours_per_week(week) <= 0 || add_choice < 0) return {};

    const double start = std::round(minute_of_day(dtm_from));
    double left = add_choice * kMinutesDay;
    Date day = date_of(dtm_from);
    // The loop has no end condition of its own: it ends because the check above makes sure that
    // some time in the week counts.
    for (bool first = true;; first = false, day.jdn += 1) {
        const int d = weekday(day);
        const double windows[2][2] = {{0, week.first_end(d)}, {week.second_begin(d), kMinutesDay}};
        for (const auto& w : windows) {
            double lo = w[0];
            const double hi = w[1];
            if (first) {
                // On the first day a window that closed before the start is skipped, and one
                // already open is cut to begin at the start.
                if (hi <= start) continue;
                lo = std::max(lo, start);
            }
            if (hi <= lo) continue;
            const double take = std::min(left, hi - lo);
            left -= take;
            // Days times 1440 is rarely a whole number in binary: a millionth of a minute
            // left over is nothing left.
            if (left <= kMinuteSlack) {
                // Whole minutes: the fraction of a minute is dropped; minute 1440 is
                // midnight of the next day.
                return add_minutes(make_datetime(day, 0, 0), std::floor(lo + take + kMinuteSlack));
            }
        }
    }
}

// Alternates two steps: a point's arrival and stay give its departure, then the sea leg gives the
// next arrival. Arriving 1 March 08:00 with 2 days in port means leaving 3 March 08:00; a distance
// of 480 at speed 10 is 48 hours, so the next arrival is 5 March 08:00 with 2.000 sea days.
void list_route::calc_route(int start_i, const std::string& a_d) {
    Publish publish_after(*this);
    auto points = load_points();
    const int n = static_cast<int>(points.size());
    if (n == 0 || start_i < 1 || start_i > n) return;
    // Each leg's speed follows from the statuses as they stand now, not from flags that
    // an edit of a status elsewhere left behind.
    const std::vector<bool> laden = laden_legs(points);
    for (size_t i = 0; i < points.size(); ++i) points[i].rec.set("IsL", Value(static_cast<bool>(laden[i])));
    auto& ctx = est_.context();
    Laytime lt(ctx);
    // Every leg looks up its distance: the table stays open for the whole run.
    estimate::TablePtr distances = ctx.tables ? ctx.tables->open("DISTPORT") : nullptr;
    const bool cal = calendar_mode();
    const double sb1 = est_.voy.number("z_sb1");
    const char mode = a_d.empty() ? 'S' : a_d[0];

    batch_ = true;
    batch_failure_ = engine::Status::ok();
    int cur = start_i - 1;
    bool arrival_step = mode != 'D';
    // "S" starts at the first point whatever start_i was, though start_i must still be in range.
    if (mode == 'S') cur = 0;
    auto& p0 = points[static_cast<size_t>(cur)].rec;
    // Read before the voyage start can overwrite the arrival, since the old pair gives the length
    // of stay to keep.
    DateTime old_arr = p0.datetime("arr");
    DateTime old_dep = p0.datetime("dep");
    // The departure the run carries into the next leg; at the first point, its own.
    DateTime carry = old_dep;
    std::string prev_port;

    if (mode == 'S') {
        const double sea_h = sb1 != 0 ? p0.number("dist") / sb1 : 0;
        const DateTime start = est_.voy.datetime("z_start");
        // With no voyage start but a known first arrival, the start is worked out backwards:
        // arrival 10 March 12:00, distance 240 at speed 10, start 9 March 12:00. Otherwise the
        // arrival follows from the start.
        if (start.empty() && !p0.datetime("arr").empty()) {
            est_.voy.set("z_start", Value(add_minutes(p0.datetime("arr"), -sea_h * 60)));
        } else {
            const DateTime arr = add_minutes(start, sea_h * 60);
            p0.set("arr", Value(arr));
            p0.set("warr", Value(weekday_text(arr)));
            p0.set("dssea", days_value(sea_h / 24));
        }
    }

    while (cur < n) {
        auto& p = points[static_cast<size_t>(cur)].rec;
        if (arrival_step) {
            const DateTime arr = p.datetime("arr");
            double dsport = 0;
            DateTime dep;
            if (is_ld(stat_of(p))) {
                const double days = ldr_days(lt, p);
                if (cal) {
                    dep = lay_add(arr, p.text("lterm"), days);
                    dsport = days_between(arr, dep);
                } else {
                    dsport = lt.NINA_LAY(p.text("lterm")) * days;
                    dep = add_days(arr, dsport);
                }
            }
            if (dsport == 0) {
                // With no laytime to go by, calendar mode keeps the old stay: from 5 May 00:00 to
                // 6 May 12:00 is 1.5 days, so a new arrival on 7 May 00:00 leaves on 8 May 12:00.
                // If the old arrival or the carried departure is empty, the stored days in port
                // are used.
                if (cal && !old_arr.empty() && !carry.empty()) {
                    dsport = days_between(old_arr, old_dep);
                } else {
                    dsport = p.number("dsport");
                }
                dep = add_days(arr, dsport);
            }
            p.set("dep", Value(dep));
            p.set("dsport", days_value(dsport));
            p.set("wdep", Value(weekday_text(dep)));
            carry = dep;
        } else {
            // Reached at the starting point of a "D" run: its departure is taken as it stands, and
            // later points go through the arrival step.
            carry = p.datetime("dep");
        }
        prev_port = p.text("mport");
        store(points[static_cast<size_t>(cur)]);

        if (++cur >= n) break;
        auto& next = points[static_cast<size_t>(cur)].rec;
        const double speed = speed_of_leg(next.logical("IsL"));
        double dist = 0, sea_h = 0;
        // Without both port codes the leg has distance 0 and no sea time, so the next arrival
        // equals this departure.
        if (!blank(prev_port) && !blank(next.text("mport"))) {
            dist = DISP12(ctx, prev_port, next.text("mport"), std::nullopt, true);
            if (speed != 0) sea_h = dist / speed;
        }
        // Saved before the new arrival is set below; the next pass needs the old pair to keep that
        // point's stay.
        old_arr = next.datetime("arr");
        old_dep = next.datetime("dep");
        const DateTime arr = add_minutes(carry, sea_h * 60);
        next.set("dist", Value(dist));
        next.set("arr", Value(arr));
        next.set("dssea", days_value(sea_h / 24));
        next.set("warr", Value(weekday_text(arr)));
        arrival_step = true;
    }
    // Must be off before refresh_list runs, or a refusal in its own writes would be recorded after
    // the report and not shown.
    batch_ = false;
    if (!batch_failure_.is_ok() && ctx.ui)
        ctx.ui->message("Not stored: " + batch_failure_.message(), data::Buttons::ok, data::Icon::exclamation,
                        "Kovran");
    // Reads the points again from the table, so a value that was refused gives way to what is
    // stored.
    refresh_list(true);
    est_.refresh_win(estimate::Refresh::res);
}

}  // namespace calc
