#pragma once
// The emissions of a voyage and the emission allowances it must surrender under the EU
// emissions trading for shipping. Which fuel is in scope follows the ports of call (load
// and discharge points, and the point the voyage starts from): a passage between two ports
// of the trading area counts in full, one leaving or reaching it counts half, one outside
// it not at all; days at berth in a port of the area count in full. A canal, bunkering or
// other call is no port of call: its days belong to the passage it lies on. The share to
// surrender grows in over the years the emissions fall in, and CH4 and N2O count from 2026.

#include <string>
#include <vector>

#include "estimate/context.h"
#include "estimate/record.h"

namespace calc {

struct RoutePoint;
struct PointResult;

// Warming potentials over 100 years that the EU monitoring rules for shipping apply to
// methane and nitrous oxide (IPCC Fifth Assessment Report).
inline constexpr double kGwpCh4 = 28;
inline constexpr double kGwpN2o = 265;

// Tonnes of each gas per tonne of a fuel burnt.
struct EmissionFactors {
    double co2 = 0, ch4 = 0, n2o = 0;
    double co2e() const { return co2 + ch4 * kGwpCh4 + n2o * kGwpN2o; }
};

// The share of the emissions of a year that is surrendered: 40 % for 2024, 70 % for 2025,
// all from 2026 on, none before.
double phase_in(int year);

// A route point's shares in scope: the passage that reaches it (and a call's own days) and
// its days at berth.
struct PointScope {
    double passage = 0, berth = 0;
};
// `in_area[i]`: route point i is a port of the trading area.
std::vector<PointScope> point_scopes(const std::vector<RoutePoint>& points, const std::vector<bool>& in_area);

// What a route point gives off (fuel and gases in tonnes) and what of it is in scope.
struct PointEmissions {
    double fuel = 0, co2 = 0, co2e = 0;
    double fuel_in_scope = 0, co2_in_scope = 0, co2e_in_scope = 0;
    double allowances = 0;  // in scope, phased in, the gases of the year
};

struct Emissions {
    EmissionFactors fuel1, fuel2;  // of the estimate's two fuel types
    std::vector<PointEmissions> points;  // in route order
    // The voyage (the extra days included; they lie on no passage and are not in scope).
    double fuel = 0, co2 = 0, co2e = 0;
    double fuel_in_scope = 0, co2_in_scope = 0, co2e_in_scope = 0;
    double allowances = 0;
    double price = 0;      // EUR a tonne, from the estimate
    double rate = 0;       // of EUR in the base currency
    double cost = 0;       // in the base currency
    bool counted = false;  // the cost is in the voyage costs
};

// The factors of a fuel type (by code) from the fuel types table; zeros for none.
EmissionFactors fuel_factors(estimate::TableSource* tables, const std::string& code);
// Whether each route point's port is in the trading area, by its country's flag.
std::vector<bool> ports_in_area(estimate::TableSource* tables, const std::vector<std::string>& port_codes);

// The emissions of the points (with their fuel burnt) and of the extra days. `start_year`
// places points without dates. Price, rate and counting are the caller's.
Emissions emissions_of(const std::vector<PointResult>& points, const std::vector<bool>& in_area,
                       double extra_fuel1, double extra_fuel2, const EmissionFactors& f1,
                       const EmissionFactors& f2, int start_year);

}  // namespace calc
