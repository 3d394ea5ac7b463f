// kovran-data as an administrator runs it, a real process each time, beside the sqlite3
// shell doing the same work on the same rows with the same two indexes:
//   - an import of 100,000 and of 1,000,000 distance rows into an empty indexed table
//     (`kovran-data import` against `.import --csv`, which the shell runs in one
//     transaction, SQLite's default journal and syncs);
//   - an export of 1,000,000 records (`kovran-data export` against `sqlite3 -csv` SELECT),
//     written to a file;
//   - `kovran-data init` of a new data directory with the seed data.
// Each process is timed from its start to its end and its peak resident set read by
// wait4 (bench_peak_rss runs it), so the figures are what a person at the prompt gets.
//
// The rows are pairs (a, b), a < b, of 1,415 ports with printable four-character codes,
// in the order an export of the table writes them; both sides read the very same CSV file.
// The files and tables are built once into $KOVRAN_BENCH_DIR (default: the temporary
// directory's kovran-bench-datatool) and kept for later runs; delete it to build again.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>

#include "data/layouts.h"
#include "engine/table.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kPorts = 1415;  // 1415 * 1414 / 2 = 1,000,405 pairs
constexpr int kMillion = 1000000;

std::string code(int i) {
    char c[8];
    std::snprintf(c, sizeof c, "%04d", i);
    return c;
}

int distance_of(int a, int b) { return 100 + (a * 7 + b * 13) % 9000; }

// Calls f(a, b) for the first n pairs.
template <class F>
void for_pairs(int n, F f) {
    int done = 0;
    for (int a = 0; a < kPorts && done < n; ++a)
        for (int b = a + 1; b < kPorts && done < n; ++b, ++done) f(a, b);
}

const fs::path& base() {
    static const fs::path p = [] {
        const char* d = std::getenv("KOVRAN_BENCH_DIR");
        fs::path dir = (d ? fs::path(d) : fs::temp_directory_path()) / "kovran-bench-datatool";
        fs::create_directories(dir);
        return dir;
    }();
    return p;
}

// Something built under a temporary name and renamed into place once complete, so that an
// interrupted build is never taken for a fixture.
template <class Build>
bool cached(const fs::path& target, Build build) {
    if (fs::exists(target)) return true;
    std::cerr << "building " << target.string() << " (once) ..." << std::endl;
    const fs::path tmp = target.string() + ".building";
    fs::remove_all(tmp);
    if (!build(tmp)) return false;
    fs::rename(tmp, target);
    return true;
}

const fs::path& csv_file(int rows) {
    static std::map<int, fs::path> files;
    auto [it, added] = files.try_emplace(rows, base() / ("distances-" + std::to_string(rows) + ".csv"));
    if (added && !cached(it->second, [rows](const fs::path& tmp) {
            std::ofstream out(tmp, std::ios::binary);
            out << "kodp1,kodp2,distance\n";
            for_pairs(rows, [&](int a, int b) { out << code(a) << ',' << code(b) << ',' << distance_of(a, b) << '\n'; });
            return bool(out.flush());
        }))
        std::abort();
    return it->second;
}

const data::TableLayout& distport_layout() {
    static const data::TableLayout l = [] {
        auto e = data::catalogue_entry("DISTPORT");
        if (!e) std::abort();
        return *e;
    }();
    return l;
}

// A data directory holding the distance table, empty with its two tags, or filled with the
// first million pairs by the engine (appends in an exclusive open, tags built at the end).
bool build_kovran(const fs::path& dir, int rows) {
    fs::create_directories(dir);
    const std::string path = (dir / "distport.dbf").string();
    const auto& layout = distport_layout();
    if (rows == 0) return bool(engine::Table::create(path, layout.fields, layout.tags));
    if (!engine::Table::create(path, layout.fields)) return false;
    auto t = engine::Table::open(path, {engine::OpenMode::exclusive});
    if (!t) return false;
    bool ok = true;
    for_pairs(rows, [&](int a, int b) {
        ok = ok && (*t)->append_blank() && (*t)->replace_raw("kodp1", code(a)) && (*t)->replace_raw("kodp2", code(b)) &&
             (*t)->replace("distance", engine::Value(double(distance_of(a, b))));
    });
    for (const auto& tag : layout.tags) ok = ok && (*t)->create_tag(tag);
    return ok && (*t)->close();
}

bool exec_sql(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The same table in SQLite: text codes, an integer distance, an index for each tag.
bool build_sqlite(const fs::path& file, int rows) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
              exec_sql(db, "CREATE TABLE distport (kodp1 TEXT, kodp2 TEXT, distance INTEGER); BEGIN;");
    sqlite3_stmt* ins = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO distport VALUES (?, ?, ?)", -1, &ins, nullptr) == SQLITE_OK;
    for_pairs(ok ? rows : 0, [&](int a, int b) {
        sqlite3_bind_text(ins, 1, code(a).c_str(), 4, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, code(b).c_str(), 4, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 3, distance_of(a, b));
        ok = ok && sqlite3_step(ins) == SQLITE_DONE;
        sqlite3_reset(ins);
    });
    sqlite3_finalize(ins);
    ok = ok && exec_sql(db, "COMMIT; CREATE INDEX dist12 ON distport (kodp1, kodp2);"
                            "CREATE INDEX dist21 ON distport (kodp2, kodp1);");
    return sqlite3_close(db) == SQLITE_OK && ok;
}

// The empty tables are made afresh by each run: the engine's files follow its format.
const fs::path& empty_kovran() {
    static const fs::path dir = [] {
        fs::path d = base() / "empty";
        fs::remove_all(d);
        if (!build_kovran(d, 0)) std::abort();
        return d;
    }();
    return dir;
}

const fs::path& empty_sqlite() {
    static const fs::path file = [] {
        fs::path f = base() / "empty.sqlite";
        fs::remove(f);
        if (!build_sqlite(f, 0)) std::abort();
        return f;
    }();
    return file;
}

// A million-record table left by an engine of another format is built again.
const fs::path& full_kovran() {
    static const fs::path dir = [] {
        fs::path d = base() / "full";
        if (fs::exists(d)) {
            auto t = engine::Table::open((d / "distport.dbf").string());
            if (!t || (*t)->index_missing() || (*t)->record_count() != kMillion) fs::remove_all(d);
        }
        if (!cached(d, [](const fs::path& tmp) { return build_kovran(tmp, kMillion); })) std::abort();
        return d;
    }();
    return dir;
}

const fs::path& full_sqlite() {
    static const fs::path file = [] {
        fs::path f = base() / "full.sqlite";
        if (!cached(f, [](const fs::path& tmp) { return build_sqlite(tmp, kMillion); })) std::abort();
        return f;
    }();
    return file;
}

struct Run {
    int status = -1;
    double peak_mib = 0;
    double seconds = 0;
};

// Runs a program under bench_peak_rss, its standard output to `out`.
Run run(std::vector<std::string> argv, const fs::path& out) {
    const fs::path result = base() / "run-result";
    argv.insert(argv.begin(), {KOVRAN_BENCH_PEAK_RSS, result.string(), out.string()});
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    Run r;
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return r;
    long kib = 0;
    long long ns = 0;
    std::ifstream in(result);
    if (in >> r.status >> kib >> ns) {
        r.peak_mib = double(kib) / 1024.0;
        r.seconds = double(ns) / 1e9;
    }
    return r;
}

// Times one process per iteration; the setup before it is not timed.
template <class Setup, class Argv>
void timed_runs(benchmark::State& state, Setup setup, Argv argv, const fs::path& out, int rows) {
    double peak = 0, seconds = 0;
    for (auto _ : state) {
        setup();
        const Run r = run(argv(), out);
        if (r.status != 0) {
            state.SkipWithError(("the process failed with status " + std::to_string(r.status)).c_str());
            return;
        }
        state.SetIterationTime(r.seconds);
        peak = std::max(peak, r.peak_mib);
        seconds += r.seconds;
    }
    state.counters["peak_MiB"] = peak;
    if (rows) state.counters["rows_per_s"] = double(rows) * double(state.iterations()) / seconds;
}

uint64_t kovran_records(const fs::path& dir) {
    auto t = engine::Table::open((dir / "distport.dbf").string());
    return t && !(*t)->index_missing() ? (*t)->record_count() : 0;
}

uint64_t sqlite_rows(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_stmt* q = nullptr;
    uint64_t n = 0;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM distport INDEXED BY dist21", -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
        n = uint64_t(sqlite3_column_int64(q, 0));
    sqlite3_finalize(q);
    sqlite3_close(db);
    return n;
}

uint64_t lines_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    uint64_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

void copy_over(const fs::path& from, const fs::path& to) {
    fs::copy(from, to, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
}

void BM_ImportKovran(benchmark::State& state) {
    const int rows = int(state.range(0));
    const fs::path csv = csv_file(rows), work = base() / "work";
    timed_runs(
        state,
        [&] {
            fs::remove_all(work);
            copy_over(empty_kovran(), work);
        },
        [&] { return std::vector<std::string>{KOVRAN_DATA, "import", work.string(), "DISTPORT", csv.string()}; },
        "/dev/null", rows);
    if (kovran_records(work) != uint64_t(rows)) state.SkipWithError("the table does not hold every row");
}

void BM_ImportSqlite(benchmark::State& state) {
    const int rows = int(state.range(0));
    const fs::path csv = csv_file(rows), work = base() / "work.sqlite";
    timed_runs(
        state, [&] { copy_over(empty_sqlite(), work); },
        [&] {
            return std::vector<std::string>{SQLITE3_SHELL, work.string(),
                                            ".import --csv --skip 1 " + csv.string() + " distport"};
        },
        "/dev/null", rows);
    if (sqlite_rows(work) != uint64_t(rows)) state.SkipWithError("the table does not hold every row");
}

void BM_ExportKovran(benchmark::State& state) {
    const fs::path out = base() / "export.csv";
    timed_runs(
        state, [] {}, [] { return std::vector<std::string>{KOVRAN_DATA, "export", full_kovran().string(), "DISTPORT"}; },
        out, kMillion);
    if (lines_of(out) != kMillion + 1) state.SkipWithError("the export does not hold every record");
}

void BM_ExportSqlite(benchmark::State& state) {
    const fs::path out = base() / "export.csv";
    timed_runs(
        state, [] {},
        [] {
            return std::vector<std::string>{SQLITE3_SHELL, "-csv", "-header", full_sqlite().string(),
                                            "SELECT kodp1, kodp2, distance FROM distport"};
        },
        out, kMillion);
    if (lines_of(out) != kMillion + 1) state.SkipWithError("the export does not hold every record");
}

void BM_InitSeed(benchmark::State& state) {
    const fs::path dir = base() / "init";
    timed_runs(
        state, [&] { fs::remove_all(dir); },
        [&] { return std::vector<std::string>{KOVRAN_DATA, "init", dir.string(), "--seed", KOVRAN_SEED_DIR}; },
        "/dev/null", 0);
    fs::remove_all(dir);
}

// Whole processes of seconds each: a few runs and their median; the million-row import
// of the engine once (--benchmark_filter=-/1000000 leaves the million-row cases out).
void once(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}

void three_times(benchmark::internal::Benchmark* b) {
    once(b);
    b->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ImportKovran)->Apply(three_times)->Arg(100000);
BENCHMARK(BM_ImportSqlite)->Apply(three_times)->Arg(100000);
BENCHMARK(BM_ImportKovran)->Apply(once)->Arg(kMillion);
BENCHMARK(BM_ImportSqlite)->Apply(once)->Arg(kMillion);
BENCHMARK(BM_ExportKovran)->Apply(three_times)->Name("BM_ExportKovran/1000000");
BENCHMARK(BM_ExportSqlite)->Apply(three_times)->Name("BM_ExportSqlite/1000000");
BENCHMARK(BM_InitSeed)->Apply(three_times);

}  // namespace

BENCHMARK_MAIN();
