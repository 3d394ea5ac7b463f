// The field rules of the route list: what an edit of one field of the selected row does
// to the others and to its route point.

#include <cmath>

#include "calc/dist.h"
#include "calc/laytime.h"
#include "util/numbers.h"
#include "util/text.h"
#include "calc/roe.h"
#include "calc/route.h"
#include "engine/bulk.h"
#include "data/cp1251.h"

namespace calc {

using namespace util;

namespace {

using engine::Value;

// The two widths shape the seek key in valid_stat: the port name fills the first 20 characters and
// the vessel name the next 20, so a short port name still leaves the vessel name at its fixed
// place.
constexpr size_t kPortNameWidth = 20;
constexpr size_t kVesselWidth = 20;

// An empty status reads as a blank, the same value valid_stat stores for a cleared one, so callers
// can test the result without checking for empty text first.
char first_char(const std::string& s) { return s.empty() ? ' ' : s[0]; }
bool is_ld(char stat) { return stat == kStatLoad || stat == kStatDisch; }
Value days_value(double days) { return Value(round_to(days, 3)); }
// A derived distance that the five-digit field cannot hold is dropped.
double fit_distance(double miles) {
    // Rounding comes before the range test, so the figure is judged as it would be stored: -0.4
    // rounds to zero and passes, while -0.6 rounds to -1 and is dropped to 0.
    const double d = std::round(miles);
    return d > kMaxDistance || d < 0 ? 0 : d;
}

}  // namespace

void list_route::set_port(const std::string& code, const std::string& name) {
    // As the first local it is destroyed last, on the early returns too, so its destructor runs
    // after the row, the fields and the point have been changed. Keep it at the top of each method
    // here.
    Publish publish_after(*this);
    if (selected_ < 1) return;
    auto p = point_of_row(selected_);
    if (!p) return;
    auto& row = rows_[static_cast<size_t>(selected_ - 1)];
    row[kColPort] = code;
    row[kColName] = name;
    fields_.mkod_port = code;
    fields_.port_name = name;
    // The point is written and the Cargo window told only when the code differs from the stored
    // one, so confirming the same port again causes no store. Ports that neither load nor
    // discharge change no cargo and send no notice.
    if (p->rec.text("mport") != code) {
        p->rec.set("mport", Value(code));
        p->rec.set("cport", Value(name));
        store(*p);
        if (is_ld(first_char(p->rec.text("stat")))) notify_cargo();
    }
}

// Stores the new status and then, for a canal whose point has no port days yet, fills in arrival,
// transit time, cost and departure, in that order. Rows where stat_enabled() says no are left
// alone.
void list_route::valid_stat(const std::string& stat_in) {
    Publish publish_after(*this);
    if (selected_ < 1 || !stat_enabled()) return;
    // Only the first character counts: "canal" becomes "C". Empty input becomes a blank, which
    // clears the status.
    std::string stat = to_upper(stat_in.substr(0, 1));
    if (stat.empty()) stat = " ";
    // Load and discharge ports are made in the Cargo window, never here.
    if (stat != " " && stat != "C" && stat != "B" && stat != "T") return;
    rows_[static_cast<size_t>(selected_ - 1)][kColStat] = stat;
    fields_.stat = stat;
    if (!store_fields(selected_, {{"stat", Value(stat)}})) return;
    // The point is fetched after the status has been stored; the port days tested next decide
    // whether the canal figures are wanted. Days already entered are not overwritten.
    auto p = point_of_row(selected_);
    if (!p || stat != "C" || p->rec.number("dsport") != 0) {
        // Which legs are laden follows from the statuses.
        refresh_list(true);
        return;
    }

    // A canal takes its transit time and cost for this vessel from this year's port
    // expenses, when the table has them.
    enter_arr();
    auto& ctx = est_.context();
    double transit = 0;
    bool found = false;
    if (ctx.tables && ctx.today) {
        int year = 0, month = 0, day = 0;
        date_parts(ctx.today(), year, month, day);
        // Each year has its own table, named by the year of today's date, so a day in 2031 opens
        // PEXP2031. Without that table, or without a matching record, the transit stays 0 and the
        // cost is left as it was.
        estimate::TablePtr pexp = ctx.tables->open("PEXP" + std::to_string(year));
        if (pexp && pexp->set_order("d_port")) {
            // The key must follow the d_port order chosen just above: port name first, then vessel
            // name, each padded to its full width.
            const std::string key = pad_right(p->rec.text("cport"), kPortNameWidth) +
                                    pad_right(est_.voy.text("z_vessel"), kVesselWidth);
            auto hit = pexp->seek(key);
            if (hit && *hit) {
                auto num = [&](const char* f) {
                    auto v = pexp->get(f);
                    return v ? v->number() : 0.0;
                };
                // Days, hours and minutes are added up as days: 1 day, 6 hours and 36 minutes give
                // 1 + 0.25 + 0.025 = 1.275. A field that cannot be read counts as 0.
                transit = num("d_ds") + num("d_hs") / 24.0 + num("d_min") / 1440.0;
                const double cost = num("d_am_dm");
                found = true;
                fields_.dsport = round_to(transit, 3);
                fields_.mpexp_am = cost;
                fields_.mcur = ctx.settings.spr_cur;
                store_fields(selected_, {{"dsport", days_value(transit)},
                                         {"pexp_am", Value(cost)},
                                         {"pexp_cur", Value(ctx.settings.spr_cur)}});
            }
        }
    }
    // The arrival may have been filled in by enter_arr a moment ago. If it is still empty there is
    // nothing to count from and the departure is left alone; with an arrival but no expense
    // record, the ship departs at the moment it arrives.
    if (!fields_.arr.empty()) {
        // The unrounded transit is used here, since the three decimals kept in dsport are steps of
        // about a minute and a half.
        const DateTime dep = add_days(fields_.arr, found ? transit : 0);
        fields_.dep = dep;
        fields_.wdep = weekday_text(dep);
        store_fields(selected_, {{"dep", Value(dep)}, {"wdep", Value(fields_.wdep)}});
    }
    // Transit, cost and departure went into the fields and the point but not into rows_, so the
    // list has to be refreshed before returning.
    refresh_list(true);
}

// Takes a distance and derives the sea days from it at the voyage's z_sb1 speed. It is also the
// first step of enter_arr, which passes in a looked-up distance.
void list_route::valid_dist(double dist_in) {
    Publish publish_after(*this);
    if (selected_ < 1) return;
    const double dist = fit_distance(dist_in);
    const double sb1 = est_.voy.number("z_sb1");
    fields_.dist = dist;
    // Miles over speed gives hours, and 24 turns them into days: 3000 / 12.5 / 24 = 10. In
    // calendar mode, or with no speed to divide by, the sea days keep their value and are written
    // back unchanged.
    if (!calendar_mode() && sb1 != 0) fields_.dssea = round_to(dist / sb1 / 24, 3);
    auto& row = rows_[static_cast<size_t>(selected_ - 1)];
    row[kColDist] = fmt(dist, 5, 0);
    row[kColDsSea] = fmt(fields_.dssea, 7, 3);
    store_fields(selected_, {{"dist", Value(dist)}, {"dssea", days_value(fields_.dssea)}});
}

// Gathers what the enter_ methods need to propose a sea passage: speed, previous departure and
// distance. Row 1 has no previous point, so it gets the empty leg, as does a leg with a blank port
// or no speed. Callers take a distance of 0 as "nothing to propose".
list_route::Leg list_route::entry_leg() {
    Leg leg;
    if (selected_ < 2) return leg;
    auto p = point_of_row(selected_);
    auto prev = point_of_row(selected_ - 1);
    if (!p || !prev) return leg;
    // The flag is read from the point where the leg ends, not from the one it leaves. Speed is
    // tested before the distance is looked up, so a looked-up distance comes with a speed that
    // callers can divide by.
    const double speed = speed_of_leg(p->rec.logical("IsL"));
    if (speed == 0 || blank(fields_.mkod_port) || blank(prev->rec.text("mport"))) return leg;
    leg.speed = speed;
    leg.prev_dep = prev->rec.datetime("dep");
    leg.dist = DISP12(est_.context(), fields_.mkod_port, prev->rec.text("mport"), std::nullopt, true);
    return leg;
}

void list_route::enter_dssea() {
    Publish publish_after(*this);
    // Sea days other than 0 count as entered and are kept; a proposal is made only for an empty
    // field.
    if (fields_.dssea != 0) return;
    const Leg leg = entry_leg();
    if (leg.dist == 0) return;
    // The distance is set first because valid_dssea writes it to the row and the point together
    // with the days, and beyond row 1 does not work it out itself.
    fields_.dist = leg.dist;
    valid_dssea(leg.dist / leg.speed / 24);
}

void list_route::valid_dssea(double dssea) {
    Publish publish_after(*this);
    if (selected_ < 1) return;
    fields_.dssea = dssea;
    // On the first row, outside calendar mode, the days decide the distance: 2.5 days at a speed
    // of 12 give 2.5 x 24 x 12 = 720 miles. On later rows the distance stays and only the days
    // change.
    if (selected_ == 1 && !calendar_mode())
        fields_.dist = fit_distance(dssea * 24 * est_.voy.number("z_sb1"));
    auto& row = rows_[static_cast<size_t>(selected_ - 1)];
    row[kColDist] = fmt(fields_.dist, 5, 0);
    row[kColDsSea] = fmt(dssea, 7, 3);
    store_fields(selected_, {{"dist", Value(fields_.dist)}, {"dssea", days_value(dssea)}});
}

// Proposes an arrival when none is set: previous departure plus the time the leg takes. The
// distance is stored first; valid_arr then replaces the sea days valid_dist derived with the days
// between the two dates.
void list_route::enter_arr() {
    Publish publish_after(*this);
    if (!fields_.arr.empty()) return;
    const Leg leg = entry_leg();
    if (leg.dist == 0) return;
    valid_dist(leg.dist);
    // The passage is added in minutes: 300 miles at 12 are 25 hours, or 1500 minutes.
    const DateTime arr = add_minutes(leg.prev_dep, leg.dist / leg.speed * 60);
    if (!arr.empty()) valid_arr(arr);
}

// Sets the arrival and makes the figures around it agree. Sea days are counted from the voyage
// start on row 1 and from the previous point's departure on later rows; port days are counted up
// to the departure.
void list_route::valid_arr(DateTime arr) {
    Publish publish_after(*this);
    if (selected_ < 1) return;
    auto& f = fields_;
    f.arr = arr;
    f.warr = weekday_text(arr);
    const double sb1 = est_.voy.number("z_sb1");
    if (selected_ == 1) {
        const DateTime start = est_.voy.datetime("z_start");
        if (start.empty()) {
            // The start is put back by the first leg's sea time; the leg's sea days are the
            // days that start implies, so the result and the fuel count the leg at once.
            const double sea_h = sb1 != 0 ? f.dist / sb1 : 0;
            const DateTime implied = add_minutes(arr, -sea_h * 60);
            est_.voy.set("z_start", Value(implied));
            f.dssea = days_between(implied, arr);
        } else {
            f.dssea = days_between(start, arr);
            // With a known start the calculation runs the other way, from days to distance: 2 days
            // at 12 give 576 miles. Without a speed the old distance stays.
            if (sb1 != 0) f.dist = fit_distance(f.dssea * 24 * sb1);
        }
    } else {
        auto prev = point_of_row(selected_ - 1);
        f.dssea = prev ? days_between(prev->rec.datetime("dep"), arr) : 0;
    }
    // A departure already set stays where it is and the port days take up the change: with
    // departure on the 5th, moving the arrival from the 3rd to the 4th cuts them from 2 to 1.
    if (!f.dep.empty()) f.dsport = days_between(arr, f.dep);
    f.dssea = round_to(f.dssea, 3);
    f.dsport = round_to(f.dsport, 3);
    auto& row = rows_[static_cast<size_t>(selected_ - 1)];
    row[kColDist] = fmt(f.dist, 6, 0);
    row[kColDsSea] = fmt(f.dssea, 7, 3);
    row[kColArr] = datetime_text(arr);
    row[kColWArr] = f.warr;
    row[kColDsPort] = fmt(f.dsport, 7, 3);
    store_fields(selected_, {{"dist", Value(f.dist)},
                             {"arr", Value(arr)},
                             {"dssea", Value(f.dssea)},
                             {"dsport", Value(f.dsport)},
                             {"warr", Value(f.warr)}});
}

// Proposes a departure when none is set, then hands it to valid_dep, which counts the port days
// back from the two dates.
void list_route::enter_dep() {
    Publish publish_after(*this);
    if (selected_ < 1 || !fields_.dep.empty()) return;
    auto p = point_of_row(selected_);
    if (!p) return;
    DateTime dep;
    // A load or discharge stay is laid out by the point's terms in lterm; at other ports the port
    // days are simply added to the arrival.
    if (is_ld(first_char(fields_.stat))) {
        Laytime lt(est_.context());
        dep = lay_add(fields_.arr, p->rec.text("lterm"), ldr_days(lt, p->rec));
    } else {
        dep = add_days(fields_.arr, fields_.dsport);
    }
    valid_dep(dep);
}

void list_route::valid_dep(DateTime dep) {
    Publish publish_after(*this);
    if (selected_ < 1) return;
    auto& f = fields_;
    f.dep = dep;
    f.wdep = weekday_text(dep);
    // Without an arrival there is no span to measure, so the port days become 0.
    f.dsport = f.arr.empty() ? 0 : round_to(days_between(f.arr, dep), 3);
    auto& row = rows_[static_cast<size_t>(selected_ - 1)];
    row[kColDep] = datetime_text(dep);
    row[kColWDep] = f.wdep;
    row[kColDsPort] = fmt(f.dsport, 7, 3);
    store_fields(selected_, {{"dep", Value(dep)}, {"dsport", Value(f.dsport)}, {"wdep", Value(f.wdep)}});
    // A new departure also changes the leg that follows. Since selected_ counts from 1 and rows_
    // from 0, rows_[selected_] is the next row.
    if (selected_ < static_cast<int>(rows_.size())) {
        auto next = point_of_row(selected_ + 1);
        // The next arrival stays fixed and its sea days give way: leaving 12 hours later turns 5
        // days at sea into 4.5. With no arrival there, nothing is recalculated.
        if (next && !next->rec.datetime("arr").empty()) {
            const double dssea = round_to(days_between(dep, next->rec.datetime("arr")), 3);
            rows_[static_cast<size_t>(selected_)][kColDsSea] = fmt(dssea, 7, 3);
            next->rec.set("dssea", Value(dssea));
            store(*next);
        }
    }
}

void list_route::enter_dsport() {
    Publish publish_after(*this);
    if (selected_ < 1 || fields_.dsport != 0 || !is_ld(first_char(fields_.stat))) return;
    auto p = point_of_row(selected_);
    if (!p) return;
    Laytime lt(est_.context());
    // The days from ldr_days are multiplied by the factor for the point's terms: with a factor of
    // 1.2, 5 days become 6.
    valid_dsport(lt.NINA_LAY(p->rec.text("lterm")) * ldr_days(lt, p->rec));
}

// Writes the port days alone and leaves arrival and departure as they are; valid_arr and valid_dep
// work the other way and derive the days from the dates.
void list_route::valid_dsport(double dsport) {
    Publish publish_after(*this);
    if (selected_ < 1) return;
    fields_.dsport = round_to(dsport, 3);
    rows_[static_cast<size_t>(selected_ - 1)][kColDsPort] = fmt(fields_.dsport, 7, 3);
    store_fields(selected_, {{"dsport", Value(fields_.dsport)}});
}

void list_route::set_pexp(double amount_in, bool picked) {
    Publish publish_after(*this);
    if (selected_ < 1) return;
    // Rounded before the comparison below, so an amount differing only beyond the second decimal
    // counts as unchanged and causes neither a store nor a notice.
    const double amount = round_to(amount_in, 2);
    rows_[static_cast<size_t>(selected_ - 1)][kColPexp] = fmt(amount, 9, 2);
    fields_.mpexp_am = amount;
    auto p = point_of_row(selected_);
    if (!p || p->rec.number("pexp_am") == amount) return;
    p->rec.set("pexp_am", Value(amount));
    // A picked amount is taken to be in the base currency, so the currency is set with it;
    // otherwise the currency stands.
    if (picked) {
        const std::string& base = est_.context().settings.spr_cur;
        fields_.mcur = base;
        rows_[static_cast<size_t>(selected_ - 1)][kColCur] = base;
        p->rec.set("pexp_cur", Value(base));
    }
    store(*p);
    notify_cargo();
}

void list_route::set_cur(const std::string& cur) {
    Publish publish_after(*this);
    if (selected_ < 1) return;
    rows_[static_cast<size_t>(selected_ - 1)][kColCur] = cur;
    fields_.mcur = cur;
    store_fields(selected_, {{"pexp_cur", Value(cur)}});
    notify_cargo();
    auto& ctx = est_.context();
    // Both codes are padded to three characters so that trailing blanks do not make them differ. A
    // blank or base currency needs no exchange rate.
    if (!blank(cur) && pad_right(cur, 3) != pad_right(ctx.settings.spr_cur, 3) && ctx.today)
        get_roe(est_, cur, ctx.today());
}

void list_route::add_port() {
    Publish publish_after(*this);
    auto& t = est_.tmp_est();
    // The new port goes last: with 4 rows it becomes point 5.
    const int number = static_cast<int>(rows_.size()) + 1;
    // A point that could not be added gets no row: the list shows only what is stored.
    engine::Table::NewRecord point(t);
    engine::Status st = point.set("num_point", Value(static_cast<double>(number)));
    if (st) st = point.set_raw("kod_est", est_.mkod_est);
    if (st) st = t.append(point);
    if (!st) {
        if (est_.context().ui)
            est_.context().ui->message("Not stored: " + data::from_native(st.message()), data::Buttons::ok, data::Icon::exclamation,
                                       data::kTitle);
        return;
    }
    change_ = Change::added;
    // The row is built from the record the table stands on after the append, so nothing that moves
    // the table may come between the two.
    rows_.push_back(row_of(estimate::Record(t.fields())));
    rows_.back()[kColDist] = fmt(0, 5, 0);
    selected_ = number;
    load_fields();
    focus_port_ = true;
}

bool list_route::delete_row(int row) {
    Publish publish_after(*this);
    if (row < 1 || row > static_cast<int>(rows_.size())) return false;
    auto& ctx = est_.context();
    const std::string name = trim(rows_[static_cast<size_t>(row - 1)][kColName]);
    // Without a user interface nobody can confirm, so the deletion is refused just as it is on
    // "no".
    if (!ctx.ui || ctx.ui->ask({data::Topic::delete_row, "Delete " + name + " ?", data::Buttons::yes_no,
                                data::Icon::question, "Brinmoor ** Delete **", name}) != data::Answer::yes)
        return false;
    auto p = point_of_row(row);
    if (!p) return false;
    auto& t = est_.tmp_est();
    if (!t.go_to(p->recno) || !t.delete_record()) return false;
    (void)t.pack();
    change_ = Change::removed;
    // change_row_ counts from 0 while row counts from 1: deleting row 3 reports 2.
    change_row_ = row - 1;
    (void)t.set_order(estimate::kPointTag);
    // The Cargo window finds its ports by number: it is told once the points after the
    // deleted one carry their new numbers.
    refresh_list(false);
    notify_cargo();
    return true;
}

void list_route::move_row(int from, int to) {
    Publish publish_after(*this);
    const int n = static_cast<int>(rows_.size());
    if (from < 1 || from > n || to < 1 || to > n || from == to) return;
    auto points = load_points();
    // Places in points are used as row numbers below, so the two must match one to one; otherwise
    // nothing is moved.
    if (static_cast<int>(points.size()) != n) return;
    // Each row's point, by its place before the drag, takes its place after it.
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    // `to` is the row's final place, counted with the row already taken out. Dragging row 1 to 3
    // among four turns 0 1 2 3 into 1 2 3 and then 1 2 0 3.
    const int moved = order[static_cast<size_t>(from - 1)];
    order.erase(order.begin() + (from - 1));
    order.insert(order.begin() + (to - 1), moved);
    for (int pos = 0; pos < n; ++pos) {
        auto& p = points[static_cast<size_t>(order[static_cast<size_t>(pos)])];
        p.rec.set("new_point", Value(static_cast<double>(pos + 1)));
    }
    // Storing starts once every point has its new number, so the places in order still refer to
    // the sequence before the drag while numbers are handed out.
    for (auto& p : points) {
        p.rec.set("num_point", p.rec.get("new_point"));
        store(p);
    }
    selected_ = to;
    refresh_list(false);
    // The drag is told as the move it is; the renumbering it causes as changed rows.
    change_ = Change::moved;
    change_row_ = from - 1;
    // The target is told as a gap in the list before the row is taken out, so a downward move
    // counts one more: 1 to 3 gives row 0 and gap 3, while 3 to 1 gives row 2 and gap 0.
    change_to_ = to > from ? to : to - 1;
    notify_cargo();
}

}  // namespace calc
