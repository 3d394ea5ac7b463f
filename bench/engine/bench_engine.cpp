// Benchmarks of the table engine on a distport-like table of 1,000,000 records
// (kodp1 C4, kodp2 C4, dist N5; tags dist12 = kodp1+kodp2, dist21 = kodp2+kodp1).
// The table is made once in $KOVRAN_BENCH_DIR (default: the temporary directory) and
// kept for later runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>

#include "engine/table.h"

using namespace engine;

namespace {

constexpr uint32_t kRecords = 1000000;
constexpr int kPorts = 1000;

std::string code(int n) {
    char k[8];
    std::snprintf(k, sizeof k, "P%03d", n % 1000);
    return k;
}

std::string dir() {
    const char* d = std::getenv("KOVRAN_BENCH_DIR");
    std::filesystem::path p = d ? d : (std::filesystem::temp_directory_path() / "kovran-bench-engine");
    std::filesystem::create_directories(p);
    return p.string();
}

// The records are written straight into the file (the engine's append is measured on
// its own below); the tags are then built by the engine.
std::string make_table(const std::string& name, bool with_tags) {
    const std::string path = dir() + "/" + name + ".dbf";
    if (std::filesystem::exists(path)) {
        OpenOptions o;
        auto t = Table::open(path, o);
        if (t && (*t)->record_count() == kRecords && (*t)->index_missing() != with_tags) return path;
        t = Result<std::unique_ptr<Table>>(Status::ok());
        std::filesystem::remove(path);
        std::filesystem::remove(dir() + "/" + name + ".cdx");
    }
    std::vector<FieldDef> fields = {{"kodp1", 'C', 4, 0}, {"kodp2", 'C', 4, 0}, {"dist", 'N', 5, 0}};
    if (!Table::create(path, fields)) std::abort();
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bytes.pop_back();  // the end mark
    const uint32_t n = kRecords;
    std::memcpy(&bytes[4], &n, 4);
    bytes.reserve(bytes.size() + size_t(n) * 14 + 1);
    std::mt19937 rng(7);
    for (uint32_t i = 0; i < n; ++i) {
        char rec[16];
        std::snprintf(rec, sizeof rec, " %s%s%5u", code(int(i / kPorts)).c_str(), code(int(i % kPorts)).c_str(),
                      unsigned(rng() % 20000));
        bytes.append(rec, 14);
    }
    bytes.push_back('\x1A');
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    if (with_tags) {
        OpenOptions o;
        o.mode = OpenMode::exclusive;
        auto t = Table::open(path, o);
        if (!t || !(*t)->create_tag({"dist12", "kodp1+kodp2", ""}) || !(*t)->create_tag({"dist21", "kodp2+kodp1", ""}))
            std::abort();
    }
    return path;
}

const std::string& distport() {
    static const std::string p = make_table("distport", true);
    return p;
}

// Counts the bytes an operation reads.
class CountingFs : public FileSystem {
public:
    uint64_t bytes_read = 0, reads = 0;
    Result<std::unique_ptr<File>> open(const std::string& path, OpenFor mode, bool create) override {
        auto f = os().open(path, mode, create);
        if (!f) return f.status();
        return std::unique_ptr<File>(new Counting(std::move(*f), *this));
    }
    bool exists(const std::string& p) override { return os().exists(p); }
    Result<FileIdentity> identity(const std::string& p) override { return os().identity(p); }
    Status remove(const std::string& p) override { return os().remove(p); }
    Status rename(const std::string& a, const std::string& b) override { return os().rename(a, b); }

private:
    class Counting final : public File {
    public:
        Counting(std::unique_ptr<File> f, CountingFs& fs) : f_(std::move(f)), fs_(fs) {}
        Result<size_t> read_at(uint64_t o, void* b, size_t n) override {
            auto r = f_->read_at(o, b, n);
            if (r) fs_.bytes_read += *r;
            ++fs_.reads;
            return r;
        }
        Status write_at(uint64_t o, const void* d, size_t n) override { return f_->write_at(o, d, n); }
        Result<uint64_t> size() override { return f_->size(); }
        Status truncate(uint64_t n) override { return f_->truncate(n); }
        Status sync() override { return f_->sync(); }
        Status lock(uint64_t o, uint64_t l, LockKind k, bool w) override { return f_->lock(o, l, k, w); }
        Status unlock(uint64_t o, uint64_t l) override { return f_->unlock(o, l); }
        Result<FileIdentity> identity() override { return f_->identity(); }
        Result<int64_t> mtime_ns() override { return f_->mtime_ns(); }
        Result<FileInfo> info() override { return f_->info(); }

    private:
        std::unique_ptr<File> f_;
        CountingFs& fs_;
    };
};

std::string random_pair(std::mt19937& rng) { return code(int(rng() % kPorts)) + code(int(rng() % kPorts)); }

}  // namespace

// The whole lookup as the catalogue does it: open, seek a pair, read the distance, close.
static void BM_Lookup(benchmark::State& state) {
    const std::string& path = distport();
    std::mt19937 rng(11);
    double sum = 0;
    for (auto _ : state) {
        auto t = Table::open(path);
        if (!(*t)->set_order("dist12")) std::abort();
        if (!*(*t)->seek(random_pair(rng))) state.SkipWithError("pair not found");
        sum += (*t)->get("dist")->number();
        if (!(*t)->close()) state.SkipWithError("close failed");
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Lookup);

// A seek and a read on a table kept open.
static void BM_SeekOpenTable(benchmark::State& state) {
    auto t = Table::open(distport());
    if (!(*t)->set_order("dist21")) std::abort();
    std::mt19937 rng(13);
    double sum = 0;
    for (auto _ : state) {
        if (!*(*t)->seek(random_pair(rng))) state.SkipWithError("pair not found");
        sum += (*t)->get("dist")->number();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SeekOpenTable);

// (d) What one lookup reads: bytes and read calls per lookup, and the process's peak RSS.
static void BM_LookupMemory(benchmark::State& state) {
    const std::string& path = distport();
    CountingFs fs;
    std::mt19937 rng(17);
    OpenOptions o;
    o.fs = &fs;
    for (auto _ : state) {
        auto t = Table::open(path, o);
        if (!(*t)->set_order("dist12")) std::abort();
        if (!(*t)->seek(random_pair(rng))) state.SkipWithError("seek failed");
        benchmark::DoNotOptimize((*t)->get("dist")->number());
        if (!(*t)->close()) state.SkipWithError("close failed");
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["bytes_read_per_lookup"] = double(fs.bytes_read) / double(state.iterations());
    state.counters["reads_per_lookup"] = double(fs.reads) / double(state.iterations());
    state.counters["table_file_bytes"] = double(std::filesystem::file_size(path));
    state.counters["peak_rss_kib"] = double(ru.ru_maxrss);
}
BENCHMARK(BM_LookupMemory);

// (b) One append with its index update, as a seat adds a record: append, lock, write
// three fields (both tags updated twice), unlock.
static void BM_Append(benchmark::State& state) {
    const std::string path = dir() + "/append.dbf";
    std::filesystem::remove(path);
    std::filesystem::remove(dir() + "/append.cdx");
    std::filesystem::copy_file(distport(), path);
    std::filesystem::copy_file(dir() + "/distport.cdx", dir() + "/append.cdx");
    auto t = Table::open(path);
    if (!(*t)->go_top()) std::abort();  // the copy's index is brought up to date here, not in the loop
    std::mt19937 rng(19);
    for (auto _ : state) {
        const std::string p = random_pair(rng);
        if (!(*t)->append_blank() || !(*t)->lock_record() ||
            !(*t)->replace({{"kodp1", Value(p.substr(0, 4))}, {"kodp2", Value(p.substr(4))}, {"dist", Value(123.0)}}) ||
            !(*t)->unlock())
            state.SkipWithError("append failed");
    }
}
BENCHMARK(BM_Append);

// (c) Building both tags from scratch over the million records.
static void BM_BuildTags(benchmark::State& state) {
    const std::string path = distport();
    OpenOptions o;
    o.mode = OpenMode::exclusive;
    auto t = Table::open(path, o);
    for (auto _ : state) {
        if (!(*t)->reindex()) state.SkipWithError("reindex failed");
    }
}
BENCHMARK(BM_BuildTags)->Unit(benchmark::kMillisecond)->Iterations(3);

// Grid access on the million records in dist12's order, as a list shows them, with what
// each call reads. The count: the entries of the tag, from the counts of its root page.
static void BM_GridCount(benchmark::State& state) {
    CountingFs fs;
    OpenOptions o;
    o.fs = &fs;
    auto t = Table::open(distport(), o);
    if (!(*t)->set_order("dist12")) std::abort();
    uint64_t n = 0;
    for (auto _ : state) {
        auto c = (*t)->count();
        if (!c || *c != kRecords) state.SkipWithError("wrong count");
        n += c ? *c : 0;
    }
    benchmark::DoNotOptimize(n);
    state.counters["bytes_read_per_call"] = double(fs.bytes_read) / double(state.iterations());
}
BENCHMARK(BM_GridCount);

// For comparison: the count in record order, which reads every record's flag (what a
// count in a tag's order cost before the tree kept counts, plus a walk of the tag).
static void BM_CountRecordOrder(benchmark::State& state) {
    auto t = Table::open(distport());
    uint64_t n = 0;
    for (auto _ : state) {
        auto c = (*t)->count();
        n += c ? *c : 0;
    }
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_CountRecordOrder)->Unit(benchmark::kMillisecond);

// A jump to the middle: the record at position count / 2 made current and read.
static void BM_GridJumpMiddle(benchmark::State& state) {
    CountingFs fs;
    OpenOptions o;
    o.fs = &fs;
    auto t = Table::open(distport(), o);
    if (!(*t)->set_order("dist12")) std::abort();
    double sum = 0;
    for (auto _ : state) {
        if (!(*t)->go_position(kRecords / 2) || (*t)->eof()) state.SkipWithError("no middle");
        sum += (*t)->get("dist")->number();
    }
    benchmark::DoNotOptimize(sum);
    state.counters["bytes_read_per_call"] = double(fs.bytes_read) / double(state.iterations());
}
BENCHMARK(BM_GridJumpMiddle);

// The position of a key (where a seek typed into the grid scrolls to).
static void BM_GridKeyPosition(benchmark::State& state) {
    auto t = Table::open(distport());
    if (!(*t)->set_order("dist12")) std::abort();
    std::mt19937 rng(23);
    uint64_t sum = 0;
    for (auto _ : state) {
        auto p = (*t)->key_position(random_pair(rng));
        if (!p) state.SkipWithError("no position");
        sum += p ? *p : 0;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_GridKeyPosition);

// A screenful: 40 rows from a random position, every field decoded.
static void BM_GridFetch40(benchmark::State& state) {
    CountingFs fs;
    OpenOptions o;
    o.fs = &fs;
    auto t = Table::open(distport(), o);
    if (!(*t)->set_order("dist12")) std::abort();
    std::mt19937 rng(29);
    size_t got = 0;
    for (auto _ : state) {
        auto rows = (*t)->rows(uint32_t(rng() % (kRecords - 40)), 40);
        if (!rows || rows->size() != 40) state.SkipWithError("short fetch");
        got += rows ? rows->size() : 0;
    }
    benchmark::DoNotOptimize(got);
    state.counters["bytes_read_per_call"] = double(fs.bytes_read) / double(state.iterations());
    state.counters["reads_per_call"] = double(fs.reads) / double(state.iterations());
}
BENCHMARK(BM_GridFetch40);

BENCHMARK_MAIN();
