#pragma once
// The whole program on a laid-out installation, for the tests that drive it through its
// windows: the data directory laid out by the data tool as a new installation has it, and
// the program over it with its windows registered. Its end does nothing, so a test goes on
// after Exit. Header-only: the support library itself stays free of Qt.

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/ui/kovran.h"
#include "app/ui/program_windows.h"
#include "datatool/commands.h"
#include "support/installation.h"

namespace testsupport {

// Lays out the data directory, the real vessels table in place of the placeholder; false
// with the data tool's complaint in `error`.
inline bool lay_out_data(const Installation& inst, std::string& error) {
    std::filesystem::remove(inst.t.file("CLASS/shipfile.dbf"));
    std::ostringstream out, err;
    const bool ok = datatool::init_data_directory(inst.t.file("CLASS"), out, err).ok;
    error = err.str();
    return ok;
}

// The program on INST, not yet started. `ask_password` stands for the password window;
// without it the real one asks.
inline std::unique_ptr<app::kovran> program(const Installation& inst, data::Interaction& ui,
                                            std::function<bool(int, const std::string&)> ask_password = nullptr) {
    app::kovran::Setup setup;
    setup.where = inst.where;
    setup.home = inst.home;
    setup.ui = &ui;
    setup.end_loop = [] {};
    setup.end_at_once = [] {};
    setup.ask_password = std::move(ask_password);
    auto k = std::make_unique<app::kovran>(std::move(setup));
    app::register_program_windows(*k);
    return k;
}

// The program started on a laid-out installation with the scripted person UI, for a test
// class to hold: `start_program` in its init(), `end_program` in its cleanup().
template <class Ui>
struct StartedProgram {
    std::unique_ptr<Installation> inst;
    std::unique_ptr<Ui> ui;
    std::unique_ptr<app::kovran> k;

    // "" when the program started; else what stopped it.
    std::string start_program() {
        inst = std::make_unique<Installation>();
        std::string error;
        if (!lay_out_data(*inst, error)) return "the data directory was not laid out: " + error;
        ui = std::make_unique<Ui>();
        k = program(*inst, *ui);
        return k->start() ? "" : "the program ended while it started";
    }
    void end_program() {
        k.reset();
        ui.reset();
        inst.reset();
    }
};

}  // namespace testsupport
