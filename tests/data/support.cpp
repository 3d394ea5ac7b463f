#include "support.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "data/layouts.h"
#include "engine/table.h"

extern char** environ;

namespace support {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string base = (fs::temp_directory_path() / "kovran-data-XXXXXX").string();
    if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
    path_ = base;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void lay_out_data_directory(const std::string& dir) {
    for (const auto& t : data::data_directory_tables()) {
        auto st = engine::Table::create(dir + "/" + t.file, t.fields, t.tags);
        if (!st) throw std::runtime_error("cannot create " + t.file + ": " + st.message());
    }
}

void raise_flag(const std::string& path) {
    std::ofstream(path + ".tmp") << "1";
    fs::rename(path + ".tmp", path);
}

bool wait_for_flag(const std::string& path, double limit_seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

Seat::Seat(const std::string& role, const std::vector<std::string>& args) {
    std::vector<std::string> argv_s = {"/proc/self/exe", "--seat", role};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start a seat");
}

Seat::~Seat() {
    if (pid_ > 0 && status_ < 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
}

int Seat::wait() {
    if (status_ >= 0) return status_;
    int st = 0;
    waitpid(pid_, &st, 0);
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return status_;
}

void Seat::kill() {
    if (status_ < 0) ::kill(pid_, SIGKILL);
}

std::map<std::string, Role>& roles() {
    static std::map<std::string, Role> r;
    return r;
}

int run_seat_if_asked(int argc, char** argv) {
    if (argc < 3 || std::string(argv[1]) != "--seat") return -1;
    auto it = roles().find(argv[2]);
    if (it == roles().end()) return 99;
    try {
        return it->second(std::vector<std::string>(argv + 3, argv + argc));
    } catch (const std::exception&) {
        return 98;
    }
}

}  // namespace support
