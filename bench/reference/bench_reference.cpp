// The reference browser on big tables, through the rules the window runs (what a screen
// needs: the count and 30 rows of cells; painting is not counted):
//   - the ports browser over 20,000 ports opens and shows its first screen;
//   - a search keystroke in it moves to its row and reads the screen around it;
//   - the distance grid over 1,000,000 records jumps to the middle and reads 40 rows.
// The tables are made once under the temporary directory and kept for later runs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "data/access.h"
#include "data/layouts.h"
#include "data/testing/fake_interaction.h"
#include "engine/workspace.h"
#include "reference/browser.h"
#include "reference/table_rows.h"
#include "support/data_directory.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPorts = 20000;
constexpr uint32_t kDistances = 1000000;
constexpr int kScreenRows = 30;

fs::path root() { return fs::temp_directory_path() / "kovran-bench-reference"; }

// A port name of letters from a fixed sequence, unique by its number.
std::string port_name(std::mt19937& rng, int n) {
    static const char letters[] = "ABCDEFGHIKLMNOPRSTUVY";
    std::string s;
    const int len = 4 + static_cast<int>(rng() % 8);
    for (int i = 0; i < len; ++i) s += letters[rng() % (sizeof letters - 1)];
    return s + " " + std::to_string(n);
}

std::string code(uint32_t n) {
    std::string c(4, '\x0F');
    c[2] = static_cast<char>(0x40 + (n / 150) % 150);
    c[3] = static_cast<char>(0x40 + n % 150);
    c[1] = static_cast<char>(0x40 + n / 22500);
    return c;
}

const fs::path& data_dir() {
    static const fs::path dir = [] {
        const fs::path d = root() / "CLASS";
        if (fs::exists(d / "done")) return d;
        fs::remove_all(root());
        fs::create_directories(d);
        testsupport::lay_out_data_directory(d.string());
        engine::OpenOptions ex;
        ex.mode = engine::OpenMode::exclusive;
        {
            auto t = engine::Table::open((d / "ports.dbf").string(), ex);
            if (!t) std::abort();
            std::mt19937 rng(11);
            for (int i = 0; i < kPorts; ++i) {
                if (!(*t)->append_blank()) std::abort();
                (void)(*t)->replace_raw("kod_port", code(static_cast<uint32_t>(i)));
                (void)(*t)->replace_raw("name_port", port_name(rng, i));
            }
        }
        {
            // The distances go in without their tags, which are built once at the end.
            const auto entry = data::catalogue_entry("DISTPORT");
            fs::remove(d / "distport.dbf");
            fs::remove(d / "distport.cdx");
            if (!engine::Table::create((d / "distport.dbf").string(), entry->fields)) std::abort();
            auto t = engine::Table::open((d / "distport.dbf").string(), ex);
            if (!t) std::abort();
            for (uint32_t i = 0; i < kDistances; ++i) {
                if (!(*t)->append_blank()) std::abort();
                (void)(*t)->replace_raw("kodp1", code(i / 1000));
                (void)(*t)->replace_raw("kodp2", code(i % 1000));
                (void)(*t)->replace("distance", engine::Value(double(100 + i % 9000)));
            }
            for (const auto& tag : entry->tags)
                if (!(*t)->create_tag(tag)) std::abort();
        }
        std::ofstream(d / "done") << "1";
        return d;
    }();
    return dir;
}

struct Seat {
    Seat() : access(ws, ui, data_dir().string()) {}
    engine::Workspace ws;
    data::testing::FakeInteraction ui;
    data::TableAccess access;
};

void read_screen(reference::TableRows& rows, int first) {
    for (int r = first; r < first + kScreenRows && r < rows.row_count(); ++r)
        benchmark::DoNotOptimize(rows.cell(r, 0));
}

void BM_PortsBrowserOpen(benchmark::State& state) {
    Seat seat;
    for (auto _ : state) {
        reference::Browser b(seat.access, "V_NPORTS", {"USD", 2026});
        if (!b.open("")) state.SkipWithError("the ports browser did not open");
        read_screen(b.rows(), 0);
    }
}
BENCHMARK(BM_PortsBrowserOpen)->Unit(benchmark::kMillisecond);

// One keystroke each: three letters of a prefix, then a moving key starts the next one.
void BM_PortsSearchKeystroke(benchmark::State& state) {
    Seat seat;
    reference::Browser b(seat.access, "V_NPORTS", {"USD", 2026});
    if (!b.open("")) state.SkipWithError("the ports browser did not open");
    const std::string letters = "ABCDEFGHIKLMNOPRSTUVY";
    std::mt19937 rng(5);
    int typed = 0;
    long moved = 0;
    for (auto _ : state) {
        if (typed == 3) {
            b.moving_key();
            typed = 0;
        }
        moved += b.search_char(letters[rng() % letters.size()]);
        ++typed;
        read_screen(b.rows(), std::max(0, b.current_row() - kScreenRows / 2));
    }
    state.counters["moved"] = benchmark::Counter(double(moved), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PortsSearchKeystroke)->Unit(benchmark::kMicrosecond);

// The distance grid in its tag's order, scrolled about among sixteen places in the middle,
// more than the grid keeps, so that each scroll reads its rows afresh.
void BM_DistanceGridScrollToMiddle(benchmark::State& state) {
    Seat seat;
    auto t = engine::Table::open((data_dir() / "distport.dbf").string());
    if (!t || !(*t)->set_order("dist12")) {
        state.SkipWithError("no distance table");
        return;
    }
    reference::TableRows rows(**t, {{"From", "kodp1"}, {"To", "kodp2"}, {"Miles", "distance"}});
    int i = 0;
    for (auto _ : state) {
        const int middle = rows.row_count() / 2 + (i++ % 16 - 8) * 5000;
        for (int r = middle; r < middle + 40; ++r) benchmark::DoNotOptimize(rows.cell(r, 2));
    }
    state.counters["rows"] = rows.row_count();
}
BENCHMARK(BM_DistanceGridScrollToMiddle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
