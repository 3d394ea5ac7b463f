// The estimate windows on a 100-point route: the model work behind one typed value in the
// route list (the field's rule, the point stored, the rows the list shows taken again),
// and the Results window opening (built, computed, every field and list filled). Runs
// under the offscreen Qt; the reference and working tables are real tables.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "calc/calc_fixture.h"
#include "windows/model/route_t.h"
#include "windows/results_window.h"

namespace {

using calc_testing::CalcSeat;
using namespace util;

constexpr int kRoutePoints = 100;

std::unique_ptr<CalcSeat> make_seat() {
    auto seat = std::make_unique<CalcSeat>();
    seat->add_terms("SATPMSHEX", "SAT", 12, "MON", 8);
    seat->fix_rate("EUR", 1.08);
    seat->fix_rate("GBP", 1.27);
    seat->voy({{"z_sl1", 13.5}, {"z_sb1", 14.0}, {"z_cl1", 30.0}, {"z_cb1", 26.0}, {"z_cl2", 0.1},
               {"z_cb2", 0.1}, {"z_con1", 3.0}, {"z_con2", 0.2}, {"z_bunk_pr", 560.0}, {"z_gas_pr", 820.0},
               {"z_bunktyp", "VLSFO"}, {"z_gastyp", "MGO"}, {"run", 6000.0}, {"z_cal_ds", "C"},
               {"z_start", make_datetime(2026, 1, 5, 8, 0)}});
    long_route(*seat, kRoutePoints, false);
    seat->cargo(1, {{"ccarg", "WHEAT"}, {"cqty", 60000.0}, {"cunit", "MT"}, {"frtcur", "EUR"},
                    {"frtrat", 42.5}, {"frtun", "MT"}, {"grfrt", 2550000.0}, {"compct", 3.75}});
    return seat;
}

CalcSeat& seat() {
    static std::unique_ptr<CalcSeat> s = make_seat();
    return *s;
}

// A departure typed on row 50 of the route list: the departure's rule (port days, the next
// leg's sea days), the point written, and the list's rows compared and told as changed.
void BM_RouteTypedDeparture(benchmark::State& state) {
    windows::route_t w(*seat().est);
    w.refresh_list(true);
    w.route().select(50);
    const DateTime dep = w.route().fields().dep;
    int i = 0;
    for (auto _ : state) {
        w.route().valid_dep(add_minutes(dep, (++i % 2) * 30));
        w.rows_changed();
        benchmark::DoNotOptimize(w.route_rows().cell(49, calc::kColDsPort));
    }
}
BENCHMARK(BM_RouteTypedDeparture)->Unit(benchmark::kMillisecond);

// Port days typed on row 50 in days mode.
void BM_RouteTypedPortDays(benchmark::State& state) {
    windows::route_t w(*seat().est);
    w.refresh_list(true);
    w.swi_typlist("R", "D");
    w.route().select(50);
    int i = 0;
    for (auto _ : state) {
        w.route().valid_dsport(2.5 + (++i % 2) * 0.25);
        w.rows_changed();
        benchmark::DoNotOptimize(w.route_rows().cell(49, calc::kColDsPort));
    }
    w.swi_typlist("R", "C");
}
BENCHMARK(BM_RouteTypedPortDays)->Unit(benchmark::kMillisecond);

// The Results window opening on the route: built, the result computed, every field and
// list filled.
void BM_ResultsWindowOpens(benchmark::State& state) {
    for (auto _ : state) {
        windows::results r{windows::Host(*seat().est, seat().access)};
        benchmark::DoNotOptimize(r.field("TxtEquiv")->text());
    }
}
BENCHMARK(BM_ResultsWindowOpens)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
