/*
 * Holds the main menu, the toolbar and the edit popup as constant tables, and the menu and toolbar
 * entries carry a Command built by the small helpers below. Each table is built at its first call
 * and then returned by reference, so references to its entries stay good while the program runs.
 * picture_files goes through the menu and toolbar tables, so a picture named there is listed
 * without further work.
 */
#include "app/core/menudef.h"

#include <algorithm>

namespace app {

namespace {

Command op(const char* name) { return {CommandKind::operation, name, ""}; }
// Without a second argument the command names no refresh to run after the window.
Command win(const char* name, const char* then = "") { return {CommandKind::window, name, then}; }
Command browse(const char* id) { return {CommandKind::browse, id, ""}; }
Command of(CommandKind kind) { return {kind, "", ""}; }
// The empty prompt is what marks a separator. Its enabled flag keeps the default true, so ask
// separator() before relying on that flag.
MenuBar separator() { return {}; }

}  // namespace

// The values of a bar are prompt, key, picture, enabled and command. The five bars that run
// estimate operations are dimmed but keep their commands. Pads with a popup end in an empty
// command, while Help has neither popup name nor bars and carries its command itself.
const std::vector<MenuPad>& main_est() {
    static const std::vector<MenuPad> pads = {
        {"Voyage",
         "men_voyage",
         {
             {"New", "", "new16.bmp", false, op("new_voy")},
             {"Open ...", "", "open16.bmp", false, op("open_voy")},
             {"Save", "", "save16.bmp", false, op("save_voy")},
             {"Save As ...", "", "save_a16.bmp", false, op("save_voy_as")},
             separator(),
             {"Delete ...", "", "delete16.bmp", false, op("del_voy")},
             separator(),
             {"Preview", "", "previe16.bmp", true, of(CommandKind::preview)},
             {"Print", "", "print16.bmp", true, of(CommandKind::print)},
             separator(),
             {"Exit", "Ctrl+Q", "exit_s16.bmp", true, of(CommandKind::exit)},
         },
         {}},
        {"Details",
         "men_details",
         {
             {"Route", "", "route16.bmp", true, win("Route_t")},
             {"Cargo & L/D Ports", "", "cargo16.bmp", true, win("Car_ld")},
             {"Vessel", "", "ship16.bmp", true, win("Ves_d")},
             separator(),
             {"Voyage Currency Rates", "", "curren16.bmp", true, win("VoyCur")},
             separator(),
             {"Results", "", "result16.bmp", true, win("Results")},
             {"FreightRate<->T/CH Equiv", "", "tch_fr16.bmp", true, win("Tch_frt")},
         },
         {}},
        {"Tools",
         "tools",
         {
             {"Distances Route", "", "dist16.bmp", true, win("distanc")},
             {"Distances New", "", "dis_ne16.bmp", true, of(CommandKind::ask_dist)},
             {"Vessel's Running Cost", "", "run16.bmp", true, win("Ves_cost")},
             {"Port Expenses", "", "expens16.bmp", true, browse("V_NPEXP")},
             {"Currency Rates", "", "curren16.bmp", true, browse("V_NCURV")},
             {"Credit", "", "money16.bmp", true, win("credit")},
         },
         {}},
        {"Admin",
         "options",
         {
             {"Options", "", "option16.bmp", true, win("admin")},
             {"References List", "", "ref_li16.bmp", true, win("REF_LIST")},
         },
         {}},
        {"Help", "", {}, of(CommandKind::help)},
    };
    return pads;
}

// An empty entry is a separator. The commands are not copies of the menu's: ComSave runs
// save_voy_as, ComExit asks before quitting, and ComRes, ComTch and ComBank name a refresh that
// the menu bars for the same windows leave out. Window names may also differ in case ("car_ld"
// here, "Car_ld" in the menu), so comparing Commands with == does not tell whether two entries
// open the same window.
const std::vector<ToolButton>& toolest() {
    static const std::vector<ToolButton> buttons = {
        {"ComOpen", "Open Voyage Details", "open.bmp", "open_ds.bmp", "", op("open_voy")},
        {"ComSave", "Save As ...", "save.bmp", "save_ds.bmp", "", op("save_voy_as")},
        {},
        {"ComPrint", "Print", "print1.bmp", "pr_ds.bmp", "", of(CommandKind::print)},
        {"ComPreview", "Preview", "prev1.bmp", "prev1_ds.bmp", "", of(CommandKind::preview)},
        {},
        {"ComCargo", "Cargo & LD Ports", "cargo.bmp", "cargo_ds.bmp", "", win("car_ld")},
        {"ComRoute", "Route", "route.bmp", "route_ds.bmp", "", win("Route_t")},
        {"ComVes_d", "Vessel Details", "vessel.bmp", "ves_ds.bmp", "", win("Ves_d")},
        {"ComRes", "RESULTS", "results.bmp", "resul_ds.bmp", "results1.bmp", win("Results", "resultsm")},
        {"ComTch", "T/ CH Equiv <> Freight Rate", "tch_frt.bmp", "tch_ds.bmp", "", win("Tch_frt", "refresh_list")},
        {"ComVoyCur", "Voyages Currency Rates", "cur_voy.bmp", "", "", win("VoyCur")},
        {},
        {"ComDist", "Distances", "dist.bmp", "dist_ds.bmp", "", win("distanc")},
        {"ComCurVal", "CurrenciesRates", "currency.bmp", "cur_ds.bmp", "", browse("V_NCURV")},
        {"ComDA", "PortExpenses", "disb.bmp", "disb_ds.bmp", "", browse("V_NPEXP")},
        {"ComExit", "Exit", "exit_sm.bmp", "exit_ds.bmp", "", of(CommandKind::exit_asking)},
        {"ComRefList", "References List", "ref_list.bmp", "ref_ds.bmp", "", win("REF_LIST")},
        {"ComBank", "Credit", "bank.bmp", "bank_ds.bmp", "", win("Credit", "resultsm")},
        {"ComRun", "Vessel's Running Cost", "run.bmp", "run_ds.bmp", "", win("Ves_cost")},
    };
    return buttons;
}

// Names must match exactly, case included. Ctrl+S therefore runs ComSave's command, save_voy_as.
// Neither key is used in main_est or medit; a key added here should stay clear of both tables.
std::string toolest_key(const std::string& button) {
    if (button == "ComOpen") return "Ctrl+O";
    if (button == "ComSave") return "Ctrl+S";
    return "";
}

// The access letters U, R, T, C, P, F and A all differ, so each one picks a single entry; a new
// prompt needs a letter of its own.
const std::vector<EditBar>& medit() {
    static const std::vector<EditBar> bars = {
        {"&Undo", "Ctrl+Z"}, {"&Redo", "Ctrl+R"},  {"Cu&t", "Ctrl+X"},       {"&Copy", "Ctrl+C"},
        {"&Paste", "Ctrl+V"}, {"&Find", "Ctrl+F"}, {"Select &All", "Ctrl+A"},
    };
    return bars;
}

// Names come in order of first use and once each: curren16.bmp stands in both Details and Tools
// but is listed a single time.
std::vector<std::string> picture_files() {
    std::vector<std::string> files;
    auto add = [&](const std::string& name) {
        // Separators and buttons without a disabled or pressed picture give empty names, which are
        // left out here.
        if (!name.empty() && std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
    };
    for (const auto& pad : main_est())
        for (const auto& bar : pad.bars) add(bar.picture);
    for (const auto& b : toolest()) {
        add(b.picture);
        add(b.disabled_picture);
        add(b.pressed_picture);
    }
    // The logo belongs to neither table and has to be added by hand.
    add("logo.jpg");
    return files;
}

}  // namespace app
