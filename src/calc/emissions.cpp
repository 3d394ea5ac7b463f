/*
 * Computes what a voyage emits, how much of it is in scope and how many allowances that takes.
 * fuel_factors() and ports_in_area() read the tables and return plain values; emissions_of() works
 * on those values alone, takes each point's shares from point_scopes() and weights the result with
 * phase_in(). The vectors for points, area flags and scopes run in parallel, so index i must mean
 * the same route point in each.
 */
#include "calc/emissions.h"

#include <map>

#include "calc/field.h"
#include "calc/results.h"
#include "util/numbers.h"
#include "util/text.h"

namespace calc {

namespace {

// The first point counts whatever its stat says, since the voyage starts there.
bool is_port_of_call(const RoutePoint& p, bool first) { return first || p.stat == "L" || p.stat == "D"; }

int year_of(DateTime dt, int fallback) {
    if (dt.empty()) return fallback;
    int y = 0, m = 0, d = 0;
    engine::Date{dt.jdn}.to_ymd(y, m, d);
    return y;
}

}  // namespace

double phase_in(int year) {
    if (year < 2024) return 0;
    if (year == 2024) return 0.4;
    if (year == 2025) return 0.7;
    return 1;
}

// Finds for each point the ports of call around it, then gives half a share for each end in the
// area. Take a start in the area, a canal, and a discharge port outside. The canal gets 0.5 for
// passage and berth alike, as its days belong to the passage; the discharge port gets 0.5 for
// passage and 0 for berth; the start gets berth 1.
std::vector<PointScope> point_scopes(const std::vector<RoutePoint>& points, const std::vector<bool>& in_area) {
    const size_t n = points.size();
    // A flag vector shorter than the route reads as outside the area for the points it lacks.
    auto area = [&](size_t i) { return i < in_area.size() && in_area[i]; };
    // The port of call each passage leaves from and the one it reaches; a call between
    // them lies on the passage.
    std::vector<int> before(n, -1), after(n, -1);
    int last = -1;
    for (size_t i = 0; i < n; ++i) {
        // Stored before last moves on, so a port of call is not its own predecessor. The backward
        // walk below does the reverse: there a port of call is its own end. An index of -1 means
        // no port on that side, which adds no half.
        before[i] = last;
        if (is_port_of_call(points[i], i == 0)) last = static_cast<int>(i);
    }
    int next = -1;
    for (size_t i = n; i-- > 0;) {
        if (is_port_of_call(points[i], i == 0)) next = static_cast<int>(i);
        after[i] = next;
    }
    std::vector<PointScope> out(n);
    for (size_t i = 0; i < n; ++i) {
        const bool call = is_port_of_call(points[i], i == 0);
        // The passage that reaches point i: from the port of call before it to the one at
        // or after it.
        const int to = call ? static_cast<int>(i) : after[i];
        const double ends = (before[i] >= 0 && area(before[i]) ? 0.5 : 0) + (to >= 0 && area(to) ? 0.5 : 0);
        out[i].passage = ends;
        out[i].berth = call ? (area(i) ? 1 : 0) : ends;
    }
    return out;
}

EmissionFactors fuel_factors(estimate::TableSource* tables, const std::string& code) {
    EmissionFactors f;
    const std::string kod = util::trim(code);
    if (!tables || kod.empty()) return f;
    estimate::TablePtr t = tables->open("OILTYPE");
    if (!t) return f;
    // Walks the table and compares trimmed codes, so padding on either side does not matter; the
    // first match wins. A code not found leaves the factors at zero: its fuel is still counted in
    // tonnes, but gives no gas.
    for ((void)t->go_top(); !t->eof(); (void)t->skip()) {
        if (util::trim(field(*t, "kod").text()) != kod) continue;
        f = {field(*t, "co2").number(), field(*t, "ch4").number(), field(*t, "n2o").number()};
        break;
    }
    return f;
}

std::vector<bool> ports_in_area(estimate::TableSource* tables, const std::vector<std::string>& port_codes) {
    std::vector<bool> out(port_codes.size(), false);
    if (!tables) return out;
    estimate::TablePtr ports, countries;
    std::map<std::string, bool> known;
    for (size_t i = 0; i < port_codes.size(); ++i) {
        const std::string& code = port_codes[i];
        if (util::trim(code).empty()) continue;  // a port typed in that the reference lacks
        if (auto it = known.find(code); it != known.end()) {
            out[i] = it->second;
            continue;
        }
        // Tables are opened at the first code that needs them. If one cannot be opened, the flags
        // found so far are returned and the rest stay false.
        if (!ports && !(ports = tables->open("PORTS"))) return out;
        if (!countries) {
            if (!(countries = tables->open("KLASVAL"))) return out;
            if (!countries->set_order("kod_count")) return out;
        }
        bool flag = false;
        if (auto found = ports->seek(code); found && *found) {
            const std::string country = field(*ports, "kod_cntry").text();
            if (auto c = countries->seek(country); !util::trim(country).empty() && c && *c)
                flag = field(*countries, "eu_ets").logical();
        }
        // Ports not found are remembered as false too, so a port visited twice is looked up once.
        out[i] = known[code] = flag;
    }
    return out;
}

Emissions emissions_of(const std::vector<PointResult>& points, const std::vector<bool>& in_area,
                       double extra_fuel1, double extra_fuel2, const EmissionFactors& f1,
                       const EmissionFactors& f2, int start_year) {
    Emissions e;
    e.fuel1 = f1, e.fuel2 = f2;
    std::vector<RoutePoint> route;
    for (const PointResult& p : points) route.push_back(p.point);
    const std::vector<PointScope> scope = point_scopes(route, in_area);
    for (size_t i = 0; i < points.size(); ++i) {
        const FuelBurn& b = points[i].fuel;
        const double share_sea = scope[i].passage, share_port = scope[i].berth;
        PointEmissions pe;
        pe.fuel = b.sea1 + b.sea2 + b.port1 + b.port2;
        pe.co2 = (b.sea1 + b.port1) * f1.co2 + (b.sea2 + b.port2) * f2.co2;
        pe.co2e = (b.sea1 + b.port1) * f1.co2e() + (b.sea2 + b.port2) * f2.co2e();
        // Sea fuel follows the passage share and port fuel the berth share. For 100 t of sea fuel
        // at a CO2 factor of 3.1 and a share of 0.5, CO2 is 310 t with 155 t in scope; reached in
        // 2025, that takes 155 * 0.7 = 108.5 allowances.
        pe.fuel_in_scope = (b.sea1 + b.sea2) * share_sea + (b.port1 + b.port2) * share_port;
        pe.co2_in_scope = (b.sea1 * share_sea + b.port1 * share_port) * f1.co2 +
                          (b.sea2 * share_sea + b.port2 * share_port) * f2.co2;
        pe.co2e_in_scope = (b.sea1 * share_sea + b.port1 * share_port) * f1.co2e() +
                           (b.sea2 * share_sea + b.port2 * share_port) * f2.co2e();
        // Emissions fall in the year the point is reached; CH4 and N2O count from 2026.
        const int year = year_of(points[i].point.arr, start_year);
        pe.allowances = phase_in(year) * (year >= 2026 ? pe.co2e_in_scope : pe.co2_in_scope);
        e.fuel += pe.fuel, e.co2 += pe.co2, e.co2e += pe.co2e;
        e.fuel_in_scope += pe.fuel_in_scope, e.co2_in_scope += pe.co2_in_scope;
        e.co2e_in_scope += pe.co2e_in_scope, e.allowances += pe.allowances;
        e.points.push_back(pe);
    }
    e.fuel += extra_fuel1 + extra_fuel2;
    e.co2 += extra_fuel1 * f1.co2 + extra_fuel2 * f2.co2;
    e.co2e += extra_fuel1 * f1.co2e() + extra_fuel2 * f2.co2e();
    // Only the voyage totals are rounded, after summing; the points keep full precision, so point
    // figures rounded for display may not add up to the total exactly.
    for (double* d : {&e.fuel, &e.co2, &e.co2e, &e.fuel_in_scope, &e.co2_in_scope, &e.co2e_in_scope, &e.allowances})
        *d = util::round_to(*d, 3);
    return e;
}

}  // namespace calc
