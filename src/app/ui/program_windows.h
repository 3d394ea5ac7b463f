#pragma once
// Where every window of the program is registered with the application object by name:
// the estimate windows (src/windows), the reference browser and editors (src/reference),
// the tools (src/tools) and the printouts (src/print). Each layer registers its own and
// fills the commands it supplies (kovran::estimate_ops).

namespace app {

class kovran;
void register_program_windows(kovran& app);

}  // namespace app
