#pragma once
// The start sequence of the application object (`do`), step by step, over an interface
// that the Qt application implements and tests replace with a recording fake.

#include <string>

namespace app {

class StartSteps {
public:
    virtual ~StartSteps() = default;
    // Options window in mode "STOR"; false when the program is to end (the user chose to quit).
    virtual bool restore_settings() = 0;
    virtual void build_menu() = 0;
    virtual int start_level() = 0;                // spr_p_brinmoor
    virtual bool ask_password(int level) = 0;     // true: granted (also when no window opened)
    virtual void restore_printers() = 0;
    virtual void show_toolbar() = 0;
    virtual void apply_window_size() = 0;
    virtual void define_edit_popup() = 0;
    virtual void place_banner() = 0;
    virtual void upgrade_tables() = 0;
    virtual void create_working_tables() = 0;
    virtual void start_estimate() = 0;
    virtual void open_window(const std::string& name) = 0;
    // Clears the shutdown handler and ends the program at once, with no further message.
    virtual void end_at_once() = 0;
};

inline constexpr int start_password_tries = 3;

// Runs steps 1 to 12; false when the program ended during them (the event loop must not run).
bool run_start_sequence(StartSteps& steps);

}  // namespace app
