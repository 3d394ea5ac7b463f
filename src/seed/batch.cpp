/*
 * Runs the seed loader for the command line: both entry points settle on a seed directory, run a
 * fill inside `seeded`, print its outcome and turn it into an exit code of 0 or 1. `seeded` owns
 * the workspace for one run, so nothing stays open between runs. Filled tables and notes go to
 * `out`, errors to `err`.
 */
#include "seed/batch.h"

#include <filesystem>
#include <functional>
#include <ostream>

#include "data/headless.h"
#include "engine/workspace.h"
#include "seed/seed.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace seed {

std::string program_path() {
#ifdef _WIN32
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    // A path too long for the buffer comes back cut with n equal to MAX_PATH, so that case counts
    // as unknown.
    return n > 0 && n < MAX_PATH ? std::string(buf, n) : std::string();
#else
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
#endif
}

namespace {

// Seconds the tool waits for a table or record another seat holds.
constexpr double kGiveUpSeconds = 30;

// The seeding on a seat where nobody sits; a wait given up fails it.
Outcome seeded(const std::string& dir, std::ostream& err, const std::function<Outcome(data::TableAccess&)>& work) {
    engine::Workspace ws;
    data::HeadlessInteraction ui(err, kGiveUpSeconds);
    data::TableAccess access(ws, ui, dir);
    Outcome o;
    try {
        o = work(access);
    } catch (const data::GaveUpWaiting& gave_up) {
        o.error = "given up waiting for " + gave_up.what;
    }
    // Reached after a wait given up as well, since that exception ends in the handler above; other
    // exceptions pass through.
    ws.close_all();
    return o;
}

void report(const Outcome& o, std::ostream& out, std::ostream& err) {
    for (const auto& f : o.filled) out << "seeded   " << f.file << " (" << f.records << " records)\n";
    for (const auto& n : o.notes) out << "note     " << n << "\n";
    if (!o.ok()) err << "kovran-data: " << o.error << "\n";
}

// The seed directory to use, or "" after telling why there is none.
std::string seed_dir_for(const std::string& option, std::ostream& err) {
    std::error_code ec;
    if (!option.empty() && !std::filesystem::is_directory(option, ec)) {
        err << "kovran-data: " << option << " is not a directory of seed files\n";
        return "";
    }
    // A given directory comes back from here unchanged, even when it holds no seed files.
    return find_seed_dir(program_path(), option);
}

}  // namespace

int seed_after_init(const std::string& dir, const std::vector<std::string>& created, const std::string& seed_dir,
                    std::ostream& out, std::ostream& err) {
    std::string from = seed_dir_for(seed_dir, err);
    if (from.empty()) {
        // A --seed directory that was refused has been reported already and fails the run; finding
        // none by search is only a note.
        if (!seed_dir.empty()) return 1;
        out << "note     no seed files found (give --seed DIR): the tables stay empty\n";
        return 0;
    }
    Outcome o = seeded(dir, err, [&](data::TableAccess& access) {
        return fill_new_directory(access, from, created, current_year());
    });
    report(o, out, err);
    return o.ok() ? 0 : 1;
}

int seed_only(const std::string& dir, const std::string& table, const std::string& seed_dir, std::ostream& out,
              std::ostream& err) {
    std::string from = seed_dir_for(seed_dir, err);
    if (from.empty()) {
        if (seed_dir.empty()) err << "kovran-data: no seed files found (give --seed DIR)\n";
        return 1;
    }
    Outcome o = seeded(dir, err, [&](data::TableAccess& access) { return fill(access, from, {table}, current_year()); });
    report(o, out, err);
    // A table that already holds records yields a note and no error, but here the one table asked
    // for must be filled, so that is a failure.
    if (o.ok() && o.filled.empty()) {
        err << "kovran-data: " << table << " was not filled\n";
        return 1;
    }
    return o.ok() ? 0 : 1;
}

}  // namespace seed
