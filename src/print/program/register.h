#pragma once
// Printing in the program: what every printout needs from the application object (the
// person, the user's printer setting, prev_close, the REPORT folder beside the program)
// and the estimate printout of the toolbar's and the Voyage menu's Print and Preview.

#include <optional>

#include "print/print_com.h"
#include "print/table/print_bas.h"

namespace app { class kovran; }

namespace print {

void register_printing(app::kovran& app);

// The estimate printout of the current estimate: the print table emptied and filled by the
// results calculation in its printing mode, with the page header's company, name and date.
std::optional<Printout> estimate_printout(app::kovran& app, print_bas& table);

// The values of every printout's page header in the program: the company of the settings,
// `title`, and today's date.
Values program_values(app::kovran& app, const std::string& title);

}  // namespace print
