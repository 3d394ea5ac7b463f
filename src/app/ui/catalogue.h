#pragma once
// Binds the program's windows and the estimate layer to the application object, for the
// parts of the program that are built in.

namespace app {

class kovran;
void register_program_windows(kovran& app);

}  // namespace app
