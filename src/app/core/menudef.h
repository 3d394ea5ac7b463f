#pragma once
// The main menu (main_est), the toolbar (toolest) and the edit popup (medit) as data:
// the widgets are built from these tables and every command names what it runs.

#include <string>
#include <vector>

namespace app {

enum class CommandKind {
    none,         // a separator
    operation,    // an estimate operation of the application object: `arg` names it
    window,       // dosinglform with `arg`; `then` names a refresh to run afterwards
    browse,       // the reference browser on the identifier `arg`, in show mode
    ask_dist,     // free entry of a distance
    print,        // the estimate printout to the printer
    preview,      // the estimate printout on screen
    exit,         // BRINMOOR_EXIT without a question
    exit_asking,  // the quit question, then BRINMOOR_EXIT
    help,         // helpcall
};

struct Command {
    CommandKind kind = CommandKind::none;
    std::string arg;
    std::string then;  // "resultsm" or "refresh_list" after a window: recompute it
    friend bool operator==(const Command&, const Command&) = default;
};

struct MenuBar {
    std::string prompt;   // empty for a separator
    std::string key;      // "Ctrl+Q" or empty
    std::string picture;  // file in the pictures directory
    bool enabled = true;  // a dimmed bar keeps its command but cannot be chosen
    Command command;
    bool separator() const { return prompt.empty(); }
};

struct MenuPad {
    std::string prompt;
    std::string popup;    // popup name, empty for a pad that runs its command at once
    std::vector<MenuBar> bars;
    Command command;      // for a pad without popup
};

struct ToolButton {
    std::string name;      // ComOpen ...; empty for a separator
    std::string tooltip;
    std::string picture;
    std::string disabled_picture;
    std::string pressed_picture;
    Command command;
    bool separator() const { return name.empty(); }
};

struct EditBar {
    std::string prompt;  // with & before the access letter
    std::string key;
};

const std::vector<MenuPad>& main_est();
const std::vector<ToolButton>& toolest();
// The key of a toolbar button that has one ("" for the others). The Voyage menu's Open and
// Save bars are dimmed, and toolbar buttons take no focus: without these keys a stored
// estimate could be neither opened nor saved from the keyboard.
std::string toolest_key(const std::string& button);
const std::vector<EditBar>& medit();
inline const std::string toolbar_caption = "Kovran MainMenu";

// Every picture file the menu, the toolbar and the main window name.
std::vector<std::string> picture_files();

}  // namespace app
