// calc_route over a 100-point route whose legs come from a distance table of 1,000,000
// pairs, and the single lookup that every leg makes, beside SQLite making it on the same
// pairs.
//
// The data directory is built once (it takes a while) and kept under the system's
// temporary directory as kovran-bench-distport-1m; delete it to build it again.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "calc/dist.h"
#include "calc/route.h"
#include "data/layouts.h"
#include "estimate/route_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

constexpr int kPorts = 1415;          // 1415 * 1414 / 2 = 1,000,405 pairs
constexpr int kPairs = 1000000;
constexpr int kRoutePoints = 100;

// Port number i as a 4-byte code of the counters' alphabet.
std::string code(int i) {
    std::string c(4, '\x0F');
    c[2] = static_cast<char>(0x40 + i / 100);
    c[3] = static_cast<char>(0x40 + i % 100);
    return c;
}

fs::path bench_dir() { return fs::temp_directory_path() / "kovran-bench-distport-1m"; }

// Builds the data directory: every table empty but `distport`, which holds the first
// million pairs (i, j), i < j, of the ports, at a distance that depends on both.
bool build_data() {
    const fs::path dir = bench_dir() / "CLASS";
    if (fs::exists(dir / "done")) return true;
    fs::remove_all(bench_dir());
    fs::create_directories(dir);
    for (const auto& t : data::data_directory_tables()) {
        const bool dist = t.file == "distport.dbf";
        if (!engine::Table::create((dir / t.file).string(), t.fields, dist ? std::vector<engine::TagDef>{} : t.tags))
            return false;
    }
    engine::OpenOptions ex;
    ex.mode = engine::OpenMode::exclusive;
    auto t = engine::Table::open((dir / "distport.dbf").string(), ex);
    if (!t) return false;
    int n = 0;
    for (int i = 0; i < kPorts && n < kPairs; ++i)
        for (int j = i + 1; j < kPorts && n < kPairs; ++j, ++n) {
            if (!(*t)->append_blank()) return false;
            (void)(*t)->replace_raw("kodp1", code(i));
            (void)(*t)->replace_raw("kodp2", code(j));
            (void)(*t)->replace("distance", engine::Value(double(100 + (i * 7 + j * 13) % 9000)));
        }
    const auto entry = data::catalogue_entry("DISTPORT");
    for (const auto& tag : entry->tags)
        if (!(*t)->create_tag(tag)) return false;
    (void)(*t)->close();
    std::ofstream(dir / "done") << "1";
    return true;
}

// The benchmark's data directory with working tables of its own: the installation another
// run laid out, its TMP folder replaced by a fresh one.
Installation bench_installation(const testsupport::TempDir& tmp) {
    Installation inst(Installation::Existing{bench_dir()});
    inst.tmp_dir = tmp.path();
    return inst;
}

// A seat on the benchmark's data directory with a 100-point route: a load port, calls
// that never end the laden passage, and a discharge port; every leg is in the table.
struct RouteSeat {
    RouteSeat() {
        seat.start();
        est.voy.set("z_sb1", engine::Value(14.0));
        est.voy.set("z_sl1", engine::Value(13.5));
        est.voy.set("z_start", engine::Value(util::make_datetime(2026, 4, 16, 8, 0)));
        std::vector<P> points;
        for (int i = 0; i < kRoutePoints; ++i) {
            // Ports spread over the table so that the lookups do not hit one page.
            P p{.mport = code((i * 37) % 700), .cport = "PORT " + std::to_string(i), .stat = "T", .dsport = 0.5};
            if (i == 0) p = {.mport = code(0), .cport = "LOAD", .stat = "L", .dist = 1500, .qty = 60000,
                             .unit = "MT", .ldrate = 10000, .ldred = "MT/D", .lterm = "SHINC"};
            if (i == kRoutePoints - 1) p.stat = "D";
            points.push_back(p);
        }
        set_route(est, points);
        list = std::make_unique<calc::list_route>(est);
        list->refresh_list(false);
    }
    testsupport::TempDir tmp{"bench"};
    Installation inst = bench_installation(tmp);
    Seat seat{inst};
    estimate::CurrentEstimate& est = *seat.est;
    FakeUi& ui = seat.ui;
    estimate::Context& ctx = seat.ctx;
    std::unique_ptr<calc::list_route> list;
};

void BM_calc_route_100_points(benchmark::State& state) {
    if (!build_data()) {
        state.SkipWithError("the distance table could not be built");
        return;
    }
    RouteSeat seat;
    for (auto _ : state) seat.list->recalc_route();
    if (!seat.ui.distance_requests.empty()) state.SkipWithError("a leg was missing from the table");
    state.SetItemsProcessed(state.iterations() * kRoutePoints);
}
BENCHMARK(BM_calc_route_100_points)->Unit(benchmark::kMillisecond);

// DISP12 on pairs of the table, one after another; `held` keeps the distance table open
// around the probes, as the route recalculation does (DISP12 then finds it open).
void disp12_probes(benchmark::State& state, bool held) {
    if (!build_data()) {
        state.SkipWithError("the distance table could not be built");
        return;
    }
    RouteSeat seat;
    estimate::TablePtr open = held ? seat.ctx.tables->open("DISTPORT") : nullptr;
    int i = 0;
    double sum = 0;
    for (auto _ : state) {
        const int a = (i * 37) % 1400, b = (i * 53 + 1) % 1400;
        sum += calc::DISP12(seat.ctx, code(a), code(b == a ? b + 1 : b));
        ++i;
    }
    benchmark::DoNotOptimize(sum);
}

void BM_DISP12_lookup(benchmark::State& state) { disp12_probes(state, false); }
BENCHMARK(BM_DISP12_lookup)->Unit(benchmark::kMicrosecond);

// The same probes on the table kept open: each is a seek on an open table.
void BM_DISP12_lookup_held(benchmark::State& state) { disp12_probes(state, true); }
BENCHMARK(BM_DISP12_lookup_held)->Unit(benchmark::kMicrosecond);

// The same pairs in SQLite, in the benchmark's directory beside the data directory, with an
// index for each of the table's tags.
bool build_sqlite() {
    const fs::path file = bench_dir() / "distport.sqlite";
    if (fs::exists(file)) return true;
    const fs::path tmp = bench_dir() / "building.sqlite";
    fs::remove(tmp);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(tmp.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "CREATE TABLE distport (kodp1 BLOB, kodp2 BLOB, distance INTEGER); BEGIN;", nullptr,
                           nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* ins = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO distport VALUES (?, ?, ?)", -1, &ins, nullptr) == SQLITE_OK;
    int n = 0;
    for (int i = 0; ok && i < kPorts && n < kPairs; ++i)
        for (int j = i + 1; ok && j < kPorts && n < kPairs; ++j, ++n) {
            sqlite3_bind_blob(ins, 1, code(i).data(), 4, SQLITE_TRANSIENT);
            sqlite3_bind_blob(ins, 2, code(j).data(), 4, SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 3, 100 + (i * 7 + j * 13) % 9000);
            ok = sqlite3_step(ins) == SQLITE_DONE;
            sqlite3_reset(ins);
        }
    sqlite3_finalize(ins);
    ok = ok && sqlite3_exec(db, "COMMIT; CREATE INDEX dist12 ON distport (kodp1, kodp2);"
                                "CREATE INDEX dist21 ON distport (kodp2, kodp1);", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    if (ok) fs::rename(tmp, file);
    return ok;
}

// DISP12's lookup in SQLite: a connection kept open, the query prepared once; the pair
// ordered as the table keeps it, then reversed when that finds nothing.
void BM_SqliteProbe(benchmark::State& state) {
    if (!build_data() || !build_sqlite()) {
        state.SkipWithError("the distance tables could not be built");
        return;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_open_v2((bench_dir() / "distport.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT distance FROM distport WHERE kodp1 = ? AND kodp2 = ?", -1, &q, nullptr) !=
            SQLITE_OK) {
        state.SkipWithError("the database does not open");
        sqlite3_close(db);
        return;
    }
    auto probe = [q](const std::string& a, const std::string& b) {
        sqlite3_bind_blob(q, 1, a.data(), 4, SQLITE_STATIC);
        sqlite3_bind_blob(q, 2, b.data(), 4, SQLITE_STATIC);
        const double miles = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_double(q, 0) : 0;
        sqlite3_reset(q);
        return miles;
    };
    int i = 0;
    double sum = 0;
    for (auto _ : state) {
        const int a = (i * 37) % 1400, b = (i * 53 + 1) % 1400;
        std::string p = code(a), r = code(b == a ? b + 1 : b);
        if (!calc::dist_first(p, r)) std::swap(p, r);
        double miles = probe(p, r);
        if (miles == 0) miles = probe(r, p);
        sum += miles;
        ++i;
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SqliteProbe)->Unit(benchmark::kMicrosecond);

// Fixed numbers of probes, for counting their system calls as bench_data_lookup's are.
BENCHMARK(BM_DISP12_lookup)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_DISP12_lookup)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_DISP12_lookup_held)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_DISP12_lookup_held)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_SqliteProbe)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_SqliteProbe)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
