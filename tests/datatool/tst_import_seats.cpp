// kovran-data import while desks work: real tool processes importing into one table, some
// killed (kill -9) at random moments, some whose writes fail, beside tool processes that
// export the table all the while. An import is all or none and says which it was; a
// reader never sees a blank or half-filled row.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/table.h"
#include "engine/table_impl.h"
#include "faultfs.h"
#include "support/temp_dir.h"
#include "tool_run.h"
#include "util/csv.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tool as its own process, its output into files.
pid_t spawn_tool(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {KOVRAN_DATA_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int wait_tool(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Rows of file `f`: kodp1 the row's number in four digits, kodp2 "F" and the file's number,
// the distance the row's number plus one; so that any row read shows whether it is whole.
std::string rows_of(int f, int n) {
    std::string csv = "kodp1,kodp2,distance\n";
    char line[64];
    for (int r = 0; r < n; ++r) {
        std::snprintf(line, sizeof line, "%04d,F%03d,%d\n", r, f, r + 1);
        csv += line;
    }
    return csv;
}

// The rows of an export, by file, with a check that every one of them is whole.
std::map<std::string, int> rows_by_file(const std::string& csv, const std::string& when) {
    std::map<std::string, int> out;
    std::istringstream in(csv);
    util::CsvReader reader(in);
    std::string error;
    auto header = reader.next(error);
    EXPECT_TRUE(header && *header == (std::vector<std::string>{"kodp1", "kodp2", "distance"})) << when;
    while (auto row = reader.next(error)) {
        EXPECT_TRUE(error.empty()) << when;
        if (row->size() != 3 || (*row)[0].size() != 4 || (*row)[1].size() != 4 ||
            std::to_string(std::stoi((*row)[0]) + 1) != (*row)[2]) {
            ADD_FAILURE() << when << ": a blank or half row: " << (*row)[0] << "," << (row->size() > 1 ? (*row)[1] : "")
                          << "," << (row->size() > 2 ? (*row)[2] : "");
            continue;
        }
        ++out[(*row)[1]];
    }
    return out;
}

constexpr int kRows = 3000;

}  // namespace

TEST(ImportSeats, KilledImportsLeaveAllOrNoneAndReadersNeverSeeAHalfRow) {
    testsupport::TempDir dir("import");
    ASSERT_EQ(tool({"init", dir.str()}).rc, 0);
    ASSERT_EQ(tool({"import", dir.str(), "distport", "-"}, rows_of(0, 40)).rc, 0);
    constexpr int kImports = 12;
    for (int f = 1; f <= kImports; ++f) std::ofstream(dir.file("in" + std::to_string(f) + ".csv")) << rows_of(f, kRows);

    // Readers: export after export until the importers are done.
    std::atomic<bool> done{false};
    std::atomic<int> exports{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back([&, r] {
            const std::string out = dir.file("export" + std::to_string(r)), err = out + ".err";
            while (!done) {
                const int rc = wait_tool(spawn_tool({"--wait", "30", "export", dir.str(), "distport"}, out, err));
                EXPECT_EQ(rc, 0) << slurp(err);
                for (auto& [file, n] : rows_by_file(slurp(out), "export during the imports"))
                    if (file != "F000" && file != "F099") {
                        EXPECT_EQ(n, kRows) << file << ": an import seen half-way";
                    }
                ++exports;
            }
        });

    // How long one import takes here, so that the kills fall anywhere in it.
    const auto t0 = std::chrono::steady_clock::now();
    {
        std::ofstream(dir.file("in0.csv")) << rows_of(99, kRows);
        const std::string in = dir.file("in0.csv");
        ASSERT_EQ(wait_tool(spawn_tool({"--wait", "30", "import", dir.str(), "distport", in}, in + ".out", in + ".err")), 0);
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

    // Whether a seat holds the table's write byte exclusively, as a bulk append does from
    // its first write to its commit.
    auto probe = engine::FileSystem::os().open(dir.file("distport.dbf"), engine::OpenFor::read_write, false);
    ASSERT_TRUE(probe);
    auto writing = [&] {
        engine::Status s = (*probe)->lock(engine::kLockWrite, 1, engine::LockKind::shared, false);
        if (s) (void)(*probe)->unlock(engine::kLockWrite, 1);
        return !s && s.code() == engine::Code::in_use;
    };

    // Importers, four at a time; every other one killed at a random moment of its work,
    // half of those while it writes.
    std::mt19937 rng(15);
    std::map<int, int> rc;
    for (int wave = 0; wave < kImports / 4; ++wave) {
        std::map<int, pid_t> running;
        for (int i = 1; i <= 4; ++i) {
            const int f = wave * 4 + i;
            const std::string in = dir.file("in" + std::to_string(f) + ".csv");
            running[f] = spawn_tool({"--wait", "30", "import", dir.str(), "distport", in}, in + ".out", in + ".err");
            ASSERT_GT(running[f], 0);
        }
        for (auto& [f, pid] : running) {
            if (f % 2 == 0) continue;
            if (f % 4 == 1) {
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % (took.count() / 2 + 1)));
            } else {
                const auto limit = std::chrono::steady_clock::now() + 4 * took;
                while (!writing() && std::chrono::steady_clock::now() < limit) {
                }
                // Its syncs take a few milliseconds: the kill falls before or after its commit.
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 6000));
            }
            ::kill(pid, SIGKILL);
        }
        for (auto& [f, pid] : running) rc[f] = wait_tool(pid);
    }
    done = true;
    for (auto& r : readers) r.join();
    EXPECT_GT(exports.load(), 2);

    const ToolRun final_export = tool({"export", dir.str(), "distport"});
    ASSERT_EQ(final_export.rc, 0) << final_export.err;
    auto rows = rows_by_file(final_export.out, "after the imports");
    EXPECT_EQ(rows["F000"], 40);
    int killed_in = 0, killed_out = 0;
    for (int f = 1; f <= kImports; ++f) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d", f);
        const std::string in = dir.file("in" + std::to_string(f) + ".csv");
        const int n = rows.count(name) ? rows[name] : 0;
        if (rc[f] == 128 + SIGKILL) {
            EXPECT_TRUE(n == 0 || n == kRows) << name << ": a killed import left " << n << " rows";
            ++(n ? killed_in : killed_out);
            continue;
        }
        // An import that ran to its end says what it did, and that is what the table holds.
        EXPECT_EQ(rc[f], 0) << slurp(in + ".err");
        EXPECT_EQ(slurp(in + ".out"), "imported " + std::to_string(kRows) + " rows into distport.dbf\n");
        EXPECT_EQ(n, kRows) << name;
    }
    std::printf("killed imports: %d left every row, %d none; %d exports read meanwhile\n", killed_in, killed_out,
                exports.load());
    EXPECT_EQ(tool({"check", dir.str()}).rc, 0);
}

// The tool's report is the truth at whatever write the import fails: "nothing was
// imported" and the table's file as it was, or "imported N rows" and every row in it.
TEST(ImportSeats, AFailedWriteAtAnyPointIsReportedAsWhatTheTableHolds) {
    testsupport::TempDir dir("import");
    ASSERT_EQ(tool({"init", dir.str()}).rc, 0);
    ASSERT_EQ(tool({"import", dir.str(), "distport", "-"}, rows_of(0, 40)).rc, 0);
    const std::string table = dir.file("distport.dbf"), index = dir.file("distport.cdx");
    const std::string before = slurp(table), before_index = slurp(index);
    const std::string csv = rows_of(1, 30);
    for (long n = 1;; ++n) {
        fs::remove(table);
        fs::remove(index);
        std::ofstream(table, std::ios::binary) << before;
        std::ofstream(index, std::ios::binary) << before_index;
        enginetest::FaultFs faults(n, enginetest::FaultFs::Mode::fail);
        std::istringstream in(csv);
        std::ostringstream out, err;
        const int rc = datatool::import_table(dir.str(), "distport", in, out, err, &faults);
        const std::string when = "change " + std::to_string(n) + " failed: " + err.str();
        // A seat that opens the table finds it settled (and rebuilds a stale index).
        const ToolRun look = tool({"export", dir.str(), "distport"});
        ASSERT_EQ(look.rc, 0) << when << look.err;
        const auto rows = rows_by_file(look.out, when);
        if (!faults.hit()) {
            EXPECT_EQ(rc, 0);
            EXPECT_GT(n, 4) << "the import makes hardly any change: the loop proves nothing";
            EXPECT_EQ(rows.at("F001"), 30);
            break;
        }
        EXPECT_EQ(rc, datatool::kExitFailed) << when;
        if (out.str() == "imported 30 rows into distport.dbf\n") {
            // The failure came after the rows were in: the report says so.
            EXPECT_NE(err.str().find("the change is done"), std::string::npos) << when;
            EXPECT_EQ(rows.at("F001"), 30) << when;
        } else {
            EXPECT_EQ(out.str(), "") << when;
            EXPECT_NE(err.str().find("nothing was imported"), std::string::npos) << when;
            EXPECT_EQ(slurp(table), before) << when;
            EXPECT_FALSE(rows.count("F001")) << when;
        }
        ASSERT_LT(n, 100);
    }
}

// A seat that keeps the table open (a desk's list) sees the imported rows at its next call,
// through its tags too, without opening it again.
TEST(ImportSeats, ASeatKeepingTheTableOpenSeesTheImportAtItsNextCall) {
    testsupport::TempDir dir("import");
    ASSERT_EQ(tool({"init", dir.str()}).rc, 0);
    ASSERT_EQ(tool({"import", dir.str(), "distport", "-"}, rows_of(0, 40)).rc, 0);
    auto opened = engine::Table::open(dir.file("distport.dbf"));
    ASSERT_TRUE(opened) << opened.status().message();
    engine::Table& desk = **opened;
    ASSERT_TRUE(desk.set_order("dist21"));
    EXPECT_EQ(*desk.count(), 40u);
    const std::string in = dir.file("in.csv");
    std::ofstream(in) << rows_of(7, kRows);
    ASSERT_EQ(wait_tool(spawn_tool({"import", dir.str(), "distport", in}, in + ".out", in + ".err")), 0) << slurp(in + ".err");
    EXPECT_EQ(*desk.count(), uint32_t(40 + kRows));
    auto found = desk.seek("F0072999");
    ASSERT_TRUE(found);
    EXPECT_TRUE(*found);
    EXPECT_EQ(desk.get("distance")->number(), 3000);
}
