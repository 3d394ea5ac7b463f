/*
 * Runs the start-up steps in a fixed order and goes on to printers, toolbar, tables and windows
 * only after the settings are restored and the password is granted. The level is asked anew for
 * each of at most three tries.
 */
#include "app/core/startseq.h"

namespace app {

bool run_start_sequence(StartSteps& steps) {
    if (!steps.restore_settings()) return false;
    steps.build_menu();
    bool granted = false;
    for (int attempt = 0; attempt < start_password_tries && !granted; ++attempt)
        granted = steps.ask_password(steps.start_level());
    if (!granted) {
        steps.end_at_once();
        return false;
    }
    steps.restore_printers();
    steps.show_toolbar();
    steps.apply_window_size();
    steps.define_edit_popup();
    steps.place_banner();
    steps.upgrade_tables();
    steps.create_working_tables();
    steps.start_estimate();
    for (const char* name : {"ves_d", "Car_ld", "Route_t"}) steps.open_window(name);
    return true;
}

}  // namespace app
