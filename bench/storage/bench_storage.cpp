// Saving and opening an estimate of 50 route points and 10 cargoes on stored tables that
// already hold 10,000 estimates (each of 6 route points and 2 cargoes): Save over the
// stored estimate (every record rewritten in place), Save As under a new name (a new
// code, every record appended), and Open.
//
// The data directory is built afresh under the system's temporary directory for each
// run, since the saves change it, and removed at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "data/access.h"
#include "data/layouts.h"
#include "data/testing/fake_interaction.h"
#include "estimate/catalogue_source.h"
#include "estimate/estimate_store.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEstimates = 10000;
// With 10,000 estimates this gives 60,000 route records and 20,000 cargo records before the first
// save.
constexpr int kStoredPoints = 6;
constexpr int kStoredCargoes = 2;
constexpr int kPoints = 50;
constexpr int kCargoes = 10;

// The process number keeps simultaneous runs apart and stays the same within a run, so every call
// names the same directory.
fs::path bench_dir() { return fs::temp_directory_path() / ("kovran-bench-storage-" + std::to_string(::getpid())); }

// Fills a stored table without its tags, which are built at the end: much quicker than
// keeping them current record by record.
bool fill_lines(const fs::path& dir, const std::string& logical, const std::vector<std::string>& codes, int per) {
    const auto entry = *data::catalogue_entry(logical);
    const std::string path = (dir / entry.file).string();
    if (!engine::Table::create(path, entry.fields)) return false;
    engine::OpenOptions ex;
    ex.mode = engine::OpenMode::exclusive;
    auto t = engine::Table::open(path, ex);
    if (!t) return false;
    // Route and cargo tables are filled by the same loop and differ only in the names of two
    // fields: cport and qty for ESTPORT, ccarg and cqty for ESTCARGO.
    const bool points = logical == "ESTPORT";
    // Each code gets its lines together, numbered from 1; with six per estimate the quantities run
    // from 1000.5 to 6003.
    for (const auto& code : codes)
        for (int i = 1; i <= per; ++i) {
            if (!(*t)->append_blank()) return false;
            (void)(*t)->replace_raw("kod_est", code);
            (void)(*t)->replace({{"num_point", engine::Value(double(i))},
                                 {points ? "cport" : "ccarg", engine::Value("STORED " + std::to_string(i))},
                                 {points ? "qty" : "cqty", engine::Value(1000.5 * i)}});
        }
    for (const auto& tag : entry.tags)
        if (!(*t)->create_tag(tag)) return false;
    // A failure to close counts as a failed build, like any failed append or tag.
    return (*t)->close().is_ok();
}

// Builds the directory from nothing and stops with false at the first table that cannot be created
// or opened. The codes are generated first because the headers, the route lines and the cargo
// lines must all carry the same ones.
bool build_data(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> codes;
    std::string code(4, '\x0F');
    for (int i = 0; i < kEstimates; ++i) {
        // The code is advanced before it is kept, so the starting value of four 0x0F bytes is not
        // itself given to an estimate.
        data::next_code(code);
        codes.push_back(code);
    }
    for (const auto& t : data::data_directory_tables()) {
        // These three are created further down without tags, filled, and only then indexed; the
        // other tables get their tags at once.
        if (t.logical == "ESTVOY" || t.logical == "ESTPORT" || t.logical == "ESTCARGO") continue;
        if (!engine::Table::create((dir / t.file).string(), t.fields, t.tags)) return false;
    }
    const auto headers = *data::catalogue_entry("ESTVOY");
    const std::string hpath = (dir / headers.file).string();
    if (!engine::Table::create(hpath, headers.fields)) return false;
    {
        engine::OpenOptions ex;
        ex.mode = engine::OpenMode::exclusive;
        auto t = engine::Table::open(hpath, ex);
        if (!t) return false;
        // Header i takes codes[i], the code that its route and cargo lines are stored under.
        for (int i = 0; i < kEstimates; ++i) {
            if (!(*t)->append_blank()) return false;
            (void)(*t)->replace_raw("kod_est", codes[i]);
            (void)(*t)->replace({{"name_est", engine::Value("VESSEL " + std::to_string(i) + " <coal> ROTTERDAM-SANTOS")},
                                 {"z_vessel", engine::Value("VESSEL " + std::to_string(i))}});
        }
        for (const auto& tag : headers.tags)
            if (!(*t)->create_tag(tag)) return false;
        (void)(*t)->close();
    }
    if (!fill_lines(dir, "ESTPORT", codes, kStoredPoints) || !fill_lines(dir, "ESTCARGO", codes, kStoredCargoes))
        return false;
    // The counter goes on after the stored estimates' codes.
    engine::OpenOptions ex;
    ex.mode = engine::OpenMode::exclusive;
    auto acc = engine::Table::open((dir / data::counters_table().file).string(), ex);
    // A single ESTP record holds the last code handed out, so that a new estimate does not receive
    // a code already in use.
    if (!acc || !(*acc)->append_blank()) return false;
    (void)(*acc)->replace("typ_inf", engine::Value("ESTP"));
    (void)(*acc)->replace_raw("cur_key", codes.back());
    return (*acc)->close().is_ok();
}

// Stands in for the dialog by returning whatever the benchmark put in answer beforehand. An answer
// is four characters followed by the name: blanks when saving under a new name, the stored code
// when opening.
struct Picker : estimate::EstimatesPicker {
    std::string answer;
    std::string pick(const Request&) override { return answer; }
};

// One seat with a current estimate of 50 route points and 10 cargoes.
struct Seat {
    Seat() : access(ws, ui, (bench_dir() / "CLASS").string()), source(access) {
        // The working tables get a folder beside CLASS, which must exist before create_tmpdbf is
        // called.
        fs::create_directories(bench_dir() / "TMP");
        ctx.settings.dir_tmp = (bench_dir() / "TMP").string();
        ctx.settings.spr_cur = "USD";
        ctx.tables = &source;
        ctx.ui = &ui;
        // A fixed date keeps the runs independent of the day they are made on.
        ctx.today = [] { return engine::Date::from_ymd(2026, 12, 22); };
        est = std::make_unique<estimate::CurrentEstimate>(ctx);
        (void)est->create_tmpdbf();
        est->new_voy(false);
        store = std::make_unique<estimate::EstimateStore>(*est, source, picker,
                                                          [this](const std::string& c) { return access.new_name(c); });
        // Nobody is present to reply during a run, so questions asked through the interaction
        // object get yes.
        ui.default_answer = data::Answer::yes;
        // The route is emptied after new_voy so that it holds exactly the 50 points added below: L
        // first, D last, and 48 of C between them, with distances from 100 to 5000.
        auto& route = est->tmp_est();
        (void)route.zap();
        for (int i = 1; i <= kPoints; ++i) {
            (void)route.append_blank();
            (void)route.replace({{"num_point", engine::Value(double(i))},
                                 {"cport", engine::Value("PORT " + std::to_string(i))},
                                 {"stat", engine::Value(std::string(i == 1 ? "L" : i == kPoints ? "D" : "C"))},
                                 {"dist", engine::Value(double(100 * i))},
                                 {"qty", engine::Value(12345.678)}});
        }
        auto& cargo = est->tmp_cargo();
        (void)cargo.zap();
        // Ten cargoes, with quantities from 5000.25 to 50002.5.
        for (int i = 1; i <= kCargoes; ++i) {
            (void)cargo.append_blank();
            (void)cargo.replace({{"num_point", engine::Value(double(i))},
                                 {"ccarg", engine::Value("CARGO " + std::to_string(i))},
                                 {"cqty", engine::Value(5000.25 * i)}});
        }
        est->voy.set("z_vessel", engine::Value(std::string("BENCH")));
    }
    // The order of these members matters: access is built on ws and ui, source on access, and the
    // estimate and the store on what stands above them. Destruction runs the other way, so the
    // store goes before the estimate it refers to.
    engine::Workspace ws;
    data::testing::FakeInteraction ui;
    data::TableAccess access;
    estimate::CatalogueSource source;
    estimate::Context ctx;
    std::unique_ptr<estimate::CurrentEstimate> est;
    Picker picker;
    std::unique_ptr<estimate::EstimateStore> store;
};

// All the benchmarks share one seat, made at the first call. That call must come after main has
// built the data directory, which a namespace-level object would not wait for.
Seat& seat() {
    static Seat s;
    return s;
}

// The estimate stored once under a name, for Save and Open.
const std::string& stored_code() {
    static const std::string code = [] {
        // The first call saves the seat's estimate as new and then reads the code from it; later
        // calls only return the kept string, so the estimate is stored once per process.
        seat().picker.answer = "    BENCH ESTIMATE";
        (void)seat().store->save_voy("SAVE_AS");
        return seat().est->mkod_est;
    }();
    return code;
}

void BM_SaveOverStored(benchmark::State& state) {
    // Called ahead of the loop so that the first save under a name is not timed and SAVE has a
    // stored estimate to write over.
    const std::string code = stored_code();
    for (auto _ : state)
        if (!seat().store->save_voy("SAVE")) state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveOverStored)->Unit(benchmark::kMillisecond);

void BM_SaveAsNew(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        // The number goes up with each pass, so within one call of this function no name is used
        // twice.
        seat().picker.answer = "    NEW ESTIMATE " + std::to_string(++n);
        if (!seat().store->save_voy("SAVE_AS")) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveAsNew)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state) {
    const std::string code = stored_code();
    // The answer stays the same for every pass, so each one opens the estimate saved by
    // stored_code.
    seat().picker.answer = code + "BENCH ESTIMATE";
    for (auto _ : state) {
        if (!seat().store->open_voy()) state.SkipWithError("open failed");
        // The filler estimates have 6 points, so a count of 50 tells that the large one was
        // opened. The count is taken inside the loop and is part of the measured time.
        if (*seat().est->tmp_est().count() != kPoints) state.SkipWithError("wrong route");
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must succeed before any benchmark runs, since the shared seat opens its tables here;
    // otherwise the program ends with status 1.
    if (!build_data(bench_dir() / "CLASS")) {
        std::fprintf(stderr, "the benchmark's data directory cannot be built in %s\n", bench_dir().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // With an error code passed in, a failed removal does not throw, and the finished run still
    // returns 0.
    fs::remove_all(bench_dir(), ec);
    return 0;
}
