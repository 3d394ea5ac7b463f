#pragma once
// Puts the estimate windows into the application object's registry, lets each open
// window hear the estimate's refreshes, and answers the calculation's questions for a rate
// of exchange and a distance with the rate_ex and ask_dist windows.

namespace app {
class kovran;
}

namespace windows {

void register_estimate_windows(app::kovran& app);

}  // namespace windows
