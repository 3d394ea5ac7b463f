#include "seed/batch.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <thread>

#include "data/cp1251.h"
#include "engine/workspace.h"
#include "seed/seed.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace seed {

BatchInteraction::BatchInteraction(std::ostream& err, double give_up_seconds)
    : err_(err), give_up_(give_up_seconds) {}

data::Answer BatchInteraction::ask(const data::Question& q) {
    err_ << "kovran-data: " << data::cp1251_to_utf8(q.text) << "\n";
    switch (q.buttons) {
    case data::Buttons::yes_no:
        // Asked whether to quit, a tool that cannot go on ends; anything else is left alone.
        return q.topic == data::Topic::quit || q.topic == data::Topic::table_missing_quit ||
                       q.topic == data::Topic::directories_quit
                   ? data::Answer::yes
                   : data::Answer::no;
    case data::Buttons::retry_cancel:
    case data::Buttons::ok_cancel:
    case data::Buttons::yes_no_cancel:
        return data::Answer::cancel;
    case data::Buttons::ok:
        break;
    }
    return data::Answer::ok;
}

void BatchInteraction::show_notice(const std::string& text) {
    if (text == last_notice_) return;
    last_notice_ = text;
    err_ << "kovran-data: " << data::cp1251_to_utf8(text) << "\n";
}

data::Key BatchInteraction::wait(double seconds) {
    if (waited_ >= give_up_) return data::Key::esc;
    double s = seconds < 0 ? 1 : seconds;
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
    waited_ += s;
    return data::Key::none;
}

data::Key BatchInteraction::wait_notice(const std::string& text, double timeout_seconds) {
    show_notice(text);
    return wait(timeout_seconds);
}

data::Key BatchInteraction::wait_key(double seconds) { return wait(seconds); }

data::Key BatchInteraction::last_key() { return waited_ >= give_up_ ? data::Key::esc : data::Key::none; }

data::RateAnswer BatchInteraction::ask_rate(const data::RateRequest& r) { return {data::rate_as_kept(r.suggested), false}; }

data::DistanceAnswer BatchInteraction::ask_distance(const data::DistanceRequest&) { return {0, false}; }

void BatchInteraction::end_program() {
    err_ << "kovran-data: given up\n";
    err_.flush();
    std::exit(1);
}

std::string program_path() {
#ifdef _WIN32
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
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
    return find_seed_dir(program_path(), option);
}

}  // namespace

int seed_after_init(const std::string& dir, const std::vector<std::string>& created, const std::string& seed_dir,
                    std::ostream& out, std::ostream& err) {
    std::string from = seed_dir_for(seed_dir, err);
    if (from.empty()) {
        if (!seed_dir.empty()) return 1;
        out << "note     no seed files found (give --seed DIR): the tables stay empty\n";
        return 0;
    }
    engine::Workspace ws;
    BatchInteraction ui(err, kGiveUpSeconds);
    data::TableAccess access(ws, ui, dir);
    Outcome o = fill_new_directory(access, from, created, current_year());
    ws.close_all();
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
    engine::Workspace ws;
    BatchInteraction ui(err, kGiveUpSeconds);
    data::TableAccess access(ws, ui, dir);
    Outcome o = fill(access, from, {table}, current_year());
    ws.close_all();
    report(o, out, err);
    if (o.ok() && o.filled.empty()) {
        err << "kovran-data: " << table << " was not filled\n";
        return 1;
    }
    return o.ok() ? 0 : 1;
}

}  // namespace seed
