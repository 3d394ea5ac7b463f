#pragma once
// kovran-data's commands over a data directory's stored estimates: the list, every figure
// of the Results window, and the lines of the estimate printout. They run the program's
// own classes (the estimate store, the route recalculation, the rates of exchange, the
// results calculation); what the program would ask a person makes the command stop with a
// message naming it, before anything is written.
//
// Writes to the data directory happen only where the program itself would write: --recalc
// stores the recalculated route in the estimate, and a currency the estimate uses for the
// first time gets its rate fixed for the estimate (taken from today's dated rate).

#include <iosfwd>
#include <string>
#include <vector>

#include "print/table/print_bas.h"

namespace datatool {

struct EstimateOptions {
    bool json = false;      // results: one JSON object instead of aligned text
    bool recalc = false;    // results: recalculate the route from the voyage start and store it
    std::string settings;   // the installation's settings file; "" for a new file's defaults
    std::string pdf;        // print: the PDF file to write
    std::string paper = "A4";  // print: "A4" or "Letter"
};

// The stored estimates in name order, one a line: code (escaped as export escapes text),
// name and vessel, tab-separated.
int list_estimates(const std::string& dir, std::ostream& out, std::ostream& err);

// The Results window's fields and seven lists for the stored estimate whose name begins
// with `name` (the first in name order when several do; the error stream says which).
int estimate_results(const std::string& dir, const std::string& name, const EstimateOptions& options,
                     std::ostream& out, std::ostream& err);

// The estimate printout's lines as the report layout reads them: ascending `nm`, lines of
// one `nm` as written; nm, id, zag, amo, text1 .. text10 and text, tab-separated.
int estimate_printout(const std::string& dir, const std::string& name, const EstimateOptions& options,
                      std::ostream& out, std::ostream& err);

// The estimate printout through the program's layout "ESTIMAT", as a PDF file.
int estimate_print(const std::string& dir, const std::string& name, const EstimateOptions& options,
                   std::ostream& out, std::ostream& err);

// Writes the printout's lines as the PDF of options.pdf (print_cmd.cpp); false with a
// message on `err`.
bool write_estimate_pdf(const EstimateOptions& options, const std::string& estimate_name,
                        const std::vector<print::PrintLine>& lines, std::ostream& err);

// The command line of the four commands (args[0] is the command); kExitUsage with the
// usage text for wrong arguments.
int run_estimate_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
bool is_estimate_command(const std::string& command);

// Their lines of the usage text: the commands, and what they write.
std::string estimate_commands_usage();
std::string estimate_commands_notes();

}  // namespace datatool
