#include "app/ui/program_windows.h"

#include "app/ui/kovran.h"
#include "reference/ui/register.h"
#include "windows/register.h"
#include "print/program/register.h"
#include "tools/ui/tool_windows.h"

namespace app {

void register_program_windows(kovran& app) {
    // Each window layer adds its one call here as it is built.
    reference::ui::register_reference_windows(app);
    windows::register_estimate_windows(app);
    print::register_printing(app);
    tools::ui::register_tool_windows(app);
}

}  // namespace app
