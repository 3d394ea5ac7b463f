// How long a first installation's seeding takes: a whole data directory, and the distance
// table alone (69,751 pairs, most of the time).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "data/access.h"
#include "data/testing/fake_interaction.h"
#include "datatool/commands.h"
#include "engine/workspace.h"
#include "seed/seed.h"

namespace {

namespace fs = std::filesystem;

// Only a name is made here, with a random number to keep passes and runs apart; the directory
// itself is left to the init command.
std::string fresh_dir() {
    std::random_device rd;
    return (fs::temp_directory_path() / ("kovran-bench-seed-" + std::to_string(rd()))).string();
}

// Choosing the name and deleting the directory happen with the clock paused, so the time covers
// the init command with its seeding.
void BM_InitAndSeed(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string dir = fresh_dir();
        state.ResumeTiming();
        std::istringstream in;
        std::ostringstream out, err;
        if (datatool::run({"init", dir, "--seed", KOVRAN_SEED_DIR}, in, out, err) != 0) state.SkipWithError(err.str().c_str());
        state.PauseTiming();
        fs::remove_all(dir);
        state.ResumeTiming();
    }
}
// The count is fixed at three because each pass builds a whole directory; the library would
// otherwise choose the number itself.
BENCHMARK(BM_InitAndSeed)->Unit(benchmark::kMillisecond)->Iterations(3);

// The distances alone, on a directory whose ports are already seeded.
void BM_SeedDistances(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string dir = fresh_dir();
        std::istringstream in;
        std::ostringstream out, err;
        // Untimed preparation: the tables are laid out without seed data, then KLASVAL and PORTS
        // are filled, which leaves DISTPORT as the only table seeded on the clock.
        datatool::run({"init", dir, "--no-seed"}, in, out, err);
        engine::Workspace ws;
        data::testing::FakeInteraction ui;
        data::TableAccess access(ws, ui, dir);
        seed::fill(access, KOVRAN_SEED_DIR, {"KLASVAL", "PORTS"}, 2026);
        state.ResumeTiming();
        auto o = seed::fill(access, KOVRAN_SEED_DIR, {"DISTPORT"}, 2026);
        if (!o.ok()) state.SkipWithError(o.error.c_str());
        state.PauseTiming();
        // The tables are closed before their directory is deleted under them.
        ws.close_all();
        fs::remove_all(dir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SeedDistances)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
