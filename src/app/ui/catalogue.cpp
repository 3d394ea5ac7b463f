#include "app/ui/catalogue.h"

#include "app/ui/kovran.h"

namespace app {

void register_program_windows(kovran& app) {
    (void)app;  // the estimate and tool windows join here as they are built
}

}  // namespace app
