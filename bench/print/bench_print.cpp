// The estimate printout of a 60-point route: laying its lines out on pages, and the whole
// PDF (layout read, pages laid out, painted and written to a file).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <filesystem>

#include "print/paint.h"
#include "print/report_lines.h"

namespace {

// The layout is loaded on the first call and kept for the whole process, so the pagination loop
// pays for reading it once and not again in later passes.
const print::Layout& estimat() {
    static const print::Layout l = *print::load_layout(print::layout_path("", "ESTIMAT"), "ESTIMAT").layout;
    return l;
}

void BM_PaginateSixtyPoints(benchmark::State& state) {
    const auto lines = printtest::estimate_lines(60);
    const auto values = printtest::estimate_values();
    for (auto _ : state) benchmark::DoNotOptimize(print::paginate(estimat(), lines, values, 46).size());
}
BENCHMARK(BM_PaginateSixtyPoints)->Unit(benchmark::kMicrosecond);

// Unlike the pagination benchmark, this one loads the layout anew in each pass, and every pass
// writes to the same file name.
void BM_EstimatePdfSixtyPoints(benchmark::State& state) {
    const auto lines = printtest::estimate_lines(60);
    const auto values = printtest::estimate_values();
    const std::string file = (std::filesystem::temp_directory_path() / "kovran-bench-estimate.pdf").string();
    for (auto _ : state) {
        const auto layout = print::load_layout(print::layout_path("", "ESTIMAT"), "ESTIMAT");
        benchmark::DoNotOptimize(print::write_pdf(file, *layout.layout, lines, values, QPageSize::A4, nullptr));
    }
    // The size is that of the last PDF written, so it has to be read before the file is removed.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}
BENCHMARK(BM_EstimatePdfSixtyPoints)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // must be set first; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
