// The voyage result over a 100-point route: every point with its port expenses in one of
// three currencies, every fifth a load or discharge port with calendar laytime under terms
// with a week-end excepted, canals and other calls between them, and five cargoes; the
// reference tables and the working tables are real tables in a temporary directory.

#include <benchmark/benchmark.h>

#include <memory>

#include "print/table/print_bas.h"
#include "calc/results.h"
#include "calc/calc_fixture.h"

namespace {

using namespace calc;
using calc_testing::CalcSeat;

constexpr int kRoutePoints = 100;
constexpr int kCargoes = 5;

std::unique_ptr<CalcSeat> make_seat() {
    auto seat = std::make_unique<CalcSeat>();
    seat->add_terms("SATPMSHEX", "SAT", 12, "MON", 8);
    seat->add_unit("LT", 1.016047);
    seat->fix_rate("EUR", 1.08);
    seat->fix_rate("GBP", 1.27);
    seat->voy({{"z_cl1", 30.0}, {"z_cb1", 26.0}, {"z_cl2", 0.1}, {"z_cb2", 0.1}, {"z_con1", 3.0},
               {"z_con2", 0.2}, {"z_bunk_pr", 560.0}, {"z_gas_pr", 820.0}, {"z_bunktyp", "VLSFO"},
               {"z_gastyp", "MGO"}, {"extraseads", 1.5}, {"extrads", 0.5}, {"dem", 12000.0},
               {"des", 3000.0}, {"extracost", 2500.0}, {"run", 6000.0}});
    long_route(*seat, kRoutePoints, true);
    const char* curs[] = {"USD", "EUR", "GBP"};
    for (int c = 1; c <= kCargoes; ++c)
        seat->cargo(c, {{"ccarg", "CARGO " + std::to_string(c)}, {"cqty", 5000.0 * c},
                        {"cunit", c % 2 ? "MT" : "LT"}, {"frtcur", curs[c % 3]}, {"frtrat", 18.5 + c},
                        {"frtun", "MT"}, {"grfrt", 5000.0 * c * (18.5 + c)}, {"compct", 2.5}});
    return seat;
}

CalcSeat& seat() {
    static std::unique_ptr<CalcSeat> s = make_seat();
    return *s;
}

void BM_ResultsWindow(benchmark::State& state) {
    Resultsm r(*seat().est, "RESULTS");
    for (auto _ : state) {
        r.resultsm();
        benchmark::DoNotOptimize(r.totals.tc_equiv);
    }
}
BENCHMARK(BM_ResultsWindow)->Unit(benchmark::kMillisecond);

void BM_EstimatePrintout(benchmark::State& state) {
    auto pb = print_bas::create(seat().tmp_dir.str());
    Resultsm r(*seat().est, "TOOLEST");
    for (auto _ : state) {
        r.print_est(**pb);
        benchmark::DoNotOptimize(r.totals.tc_equiv);
    }
    state.counters["lines"] = static_cast<double>((*pb)->lines().size());
}
BENCHMARK(BM_EstimatePrintout)->Unit(benchmark::kMillisecond);

void BM_BunkerList(benchmark::State& state) {
    Resultsm r(*seat().est, "LIST_BUNK");
    for (auto _ : state) {
        r.res_bunk();
        benchmark::DoNotOptimize(r.bunk.TxtDs);
    }
}
BENCHMARK(BM_BunkerList)->Unit(benchmark::kMillisecond);

void BM_LaytimeList(benchmark::State& state) {
    for (auto _ : state) {
        LaytimeList l = laytime_list(*seat().est, "C");
        benchmark::DoNotOptimize(l.TxtPEXP);
    }
}
BENCHMARK(BM_LaytimeList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
