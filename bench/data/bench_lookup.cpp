// One distance lookup as the distance table makes it, on a distport of 1,000,000 pairs:
// open through the catalogue, seek the pair, read the distance, close. Beside it SQLite
// doing the same: open the database, one indexed query, close.
//
// The fixture (1,000 ports, every ordered pair) is built once into
// $TMPDIR/kovran-bench-distport and reused by later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <iostream>
#include <random>

#include "data/access.h"
#include "data/layouts.h"
#include "data/testing/fake_interaction.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPorts = 1000;  // 1,000 x 1,000 pairs

// Codes come out in a fixed order, next_code advancing the same string in place, so index i names
// the same port in build_tables and in Pairs. The two must keep generating identical lists, or
// lookups would ask for pairs the tables do not hold.
std::vector<std::string> port_codes() {
    std::vector<std::string> codes;
    std::string code(4, static_cast<char>(15));
    for (int i = 0; i < kPorts; ++i) {
        data::next_code(code);
        codes.push_back(code);
    }
    return codes;
}

// The result lies in 1..99999, so 0 is free to mean "not found" in the lookups. Order matters: (1,
// 2) gives 217377 % 99999 + 1 = 17380, while (2, 1) gives 20569, so a swapped key shows up as a
// wrong distance. With ports below 1,000 the sum stays under 113 million and fits an int.
int distance_of(int a, int b) { return (a * 7919 + b * 104729) % 99999 + 1; }

const std::string& fixture_dir() {
    static const std::string dir = [] {
        fs::path d = fs::temp_directory_path() / "kovran-bench-distport";
        fs::create_directories(d);
        return d.string();
    }();
    return dir;
}

// Leaves both tables in fixture_dir() and returns at once when they are already there. Each
// benchmark calls it before its loop, so any one of them can run alone and the build is not timed.
// Only the record count and the index are checked on a kept table: after a change to distance_of
// or port_codes, delete the directory.
bool build_tables() {
    const std::string dbf = fixture_dir() + "/distport.dbf";
    const std::string db = fixture_dir() + "/distport.sqlite";
    const auto codes = port_codes();
    // A fixture left by an engine of another format is built again.
    if (fs::exists(dbf)) {
        auto t = engine::Table::open(dbf);
        if (!t || (*t)->index_missing() || (*t)->record_count() != kPorts * kPorts) {
            fs::remove(dbf);
            fs::remove(fixture_dir() + "/distport.cdx");
        }
    }
    // Tested again because the block above may just have removed the table.
    if (!fs::exists(dbf)) {
        std::cerr << "building " << dbf << " (once) ..." << std::endl;
        const auto layout = *data::catalogue_entry("DISTPORT");
        // Built under another name, so an interrupted build is not mistaken for the finished
        // table; leftovers of one are removed first.
        const std::string tmp = fixture_dir() + "/building.dbf";
        fs::remove(tmp);
        fs::remove(fixture_dir() + "/building.cdx");
        if (!engine::Table::create(tmp, layout.fields)) return false;
        {
            // The inner scope closes the table before its files are renamed.
            auto t = engine::Table::open(tmp, {engine::OpenMode::exclusive});
            if (!t) return false;
            for (int a = 0; a < kPorts; ++a)
                for (int b = 0; b < kPorts; ++b) {
                    if (!(*t)->append_blank() || !(*t)->replace_raw("kodp1", codes[a]) ||
                        !(*t)->replace_raw("kodp2", codes[b]) ||
                        !(*t)->replace("distance", engine::Value(static_cast<double>(distance_of(a, b)))))
                        return false;
                }
            // The tags are made after the million appends, so the index is not updated for each
            // record.
            for (const auto& tag : layout.tags)
                if (!(*t)->create_tag(tag)) return false;
        }
        // The index moves first and the .dbf last, because the .dbf is what marks the fixture as
        // present. A stop between the two leaves no distport.dbf, and the next run builds again.
        fs::rename(fixture_dir() + "/building.cdx", fixture_dir() + "/distport.cdx");
        fs::rename(tmp, dbf);
    }
    if (!fs::exists(db)) {
        std::cerr << "building " << db << " (once) ..." << std::endl;
        const std::string tmp = fixture_dir() + "/building.sqlite";
        fs::remove(tmp);
        sqlite3* s = nullptr;
        if (sqlite3_open(tmp.c_str(), &s) != SQLITE_OK) return false;
        // One transaction holds all the inserts; without BEGIN, SQLite would commit each row by
        // itself.
        sqlite3_exec(s, "CREATE TABLE distport (kodp1 BLOB, kodp2 BLOB, distance INTEGER);"
                        "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(s, "INSERT INTO distport VALUES (?, ?, ?)", -1, &ins, nullptr);
        for (int a = 0; a < kPorts; ++a)
            for (int b = 0; b < kPorts; ++b) {
                // SQLITE_STATIC makes SQLite keep the pointer instead of copying; codes stays
                // unchanged until the statement is finalized.
                sqlite3_bind_blob(ins, 1, codes[a].data(), 4, SQLITE_STATIC);
                sqlite3_bind_blob(ins, 2, codes[b].data(), 4, SQLITE_STATIC);
                sqlite3_bind_int(ins, 3, distance_of(a, b));
                sqlite3_step(ins);
                sqlite3_reset(ins);
            }
        sqlite3_finalize(ins);
        sqlite3_exec(s, "COMMIT; CREATE INDEX dist12 ON distport (kodp1, kodp2);"
                        "CREATE INDEX dist21 ON distport (kodp2, kodp1);", nullptr, nullptr, nullptr);
        sqlite3_close(s);
        fs::rename(tmp, db);
    }
    return true;
}

// The fixed seed gives each benchmark the same sequence of pairs, so the engines are compared on
// equal work. Braces in next() evaluate left to right, which keeps the first draw as the first
// port.
struct Pairs {
    std::vector<std::string> codes = port_codes();
    std::mt19937 rng{20240229};
    std::uniform_int_distribution<int> pick{0, kPorts - 1};
    std::pair<int, int> next() { return {pick(rng), pick(rng)}; }
};

void BM_CatalogueLookup(benchmark::State& state) {
    if (!build_tables()) {
        state.SkipWithError("the fixture cannot be built");
        return;
    }
    // The workspace and the access object are made once, outside the timing; what is timed is the
    // open, seek, read and close.
    engine::Workspace ws;
    data::testing::FakeInteraction ui;
    data::TableAccess access(ws, ui, fixture_dir());
    Pairs pairs;
    for (auto _ : state) {
        auto [a, b] = pairs.next();
        if (access.opn_basa("DISTPORT") != "DISTPORT") {
            state.SkipWithError("distport does not open");
            return;
        }
        engine::Table* t = ws.table("distport");
        // The key is the two four-byte codes joined, first port first. No order is set here, so
        // the seek relies on the one opn_basa leaves active.
        auto found = t->seek(pairs.codes[a] + pairs.codes[b]);
        // A failed seek and a missing pair both become 0, which distance_of never returns, so the
        // check below catches them.
        double miles = found && *found ? (*t->get("distance")).number() : 0;
        (void)ws.close("distport");
        if (static_cast<int>(miles) != distance_of(a, b)) {
            state.SkipWithError("wrong distance");
            return;
        }
        benchmark::DoNotOptimize(miles);
    }
}

// The same lookup on the engine alone, to show what the catalogue adds.
void BM_EngineLookup(benchmark::State& state) {
    if (!build_tables()) {
        state.SkipWithError("the fixture cannot be built");
        return;
    }
    const std::string dbf = fixture_dir() + "/distport.dbf";
    Pairs pairs;
    for (auto _ : state) {
        auto [a, b] = pairs.next();
        auto t = engine::Table::open(dbf);
        // Without the catalogue the order has to be chosen by hand; dist12 matches the
        // first-then-second key sought below.
        if (!t || !(*t)->set_order("dist12")) {
            state.SkipWithError("distport does not open");
            return;
        }
        auto found = (*t)->seek(pairs.codes[a] + pairs.codes[b]);
        double miles = found && *found ? (*(*t)->get("distance")).number() : 0;
        (void)(*t)->close();
        if (static_cast<int>(miles) != distance_of(a, b)) {
            state.SkipWithError("wrong distance");
            return;
        }
        benchmark::DoNotOptimize(miles);
    }
}

void BM_SqliteLookup(benchmark::State& state) {
    if (!build_tables()) {
        state.SkipWithError("the fixture cannot be built");
        return;
    }
    const std::string db = fixture_dir() + "/distport.sqlite";
    Pairs pairs;
    for (auto _ : state) {
        auto [a, b] = pairs.next();
        sqlite3* s = nullptr;
        // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
        sqlite3_open_v2(db.c_str(), &s, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* q = nullptr;
        // Prepared anew in each iteration, since a statement belongs to its connection; parsing
        // and planning are therefore part of the measured time.
        sqlite3_prepare_v2(s, "SELECT distance FROM distport WHERE kodp1 = ? AND kodp2 = ? LIMIT 1", -1, &q, nullptr);
        sqlite3_bind_blob(q, 1, pairs.codes[a].data(), 4, SQLITE_STATIC);
        sqlite3_bind_blob(q, 2, pairs.codes[b].data(), 4, SQLITE_STATIC);
        int miles = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int(q, 0) : 0;
        // The statement must be finalized first: sqlite3_close refuses to close a connection that
        // still has one.
        sqlite3_finalize(q);
        sqlite3_close(s);
        if (miles != distance_of(a, b)) {
            state.SkipWithError("wrong distance");
            return;
        }
        benchmark::DoNotOptimize(miles);
    }
}

BENCHMARK(BM_CatalogueLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteLookup)->Unit(benchmark::kMicrosecond);

// Fixed numbers of lookups: run under strace -c, the difference between the two runs'
// system calls is what a thousand lookups make (bench/versus_sqlite.mjs does so).
BENCHMARK(BM_CatalogueLookup)->Unit(benchmark::kMicrosecond)->Iterations(1000);
// A fixed count also stops the library from choosing its own number of iterations, which would
// vary from run to run.
BENCHMARK(BM_CatalogueLookup)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_SqliteLookup)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_SqliteLookup)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
