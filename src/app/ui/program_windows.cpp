#include "app/ui/program_windows.h"

#include "app/ui/kovran.h"

namespace app {

void register_program_windows(kovran& app) {
    // Each window layer adds its one call here as it is built.
    (void)app;
}

}  // namespace app
