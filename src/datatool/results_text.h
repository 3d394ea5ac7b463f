#pragma once
// How kovran-data writes what the program's windows and printouts show: the Results
// window's fields and lists as aligned text or one JSON object, and print lines as
// tab-separated rows. Texts come in as the tables hold them (Windows-1251) and go out as
// UTF-8; bytes that are not text are escaped as `export` escapes them.

#include <iosfwd>
#include <string>
#include <vector>

#include "print/table/print_bas.h"
#include "calc/results.h"

namespace datatool {

// Which estimate the figures are of, in the tables' bytes.
struct EstimateHeading {
    std::string code;  // 4 raw bytes
    std::string name;
    std::string vessel;
    std::string currency;  // the base currency
};

void write_results_text(std::ostream& out, const EstimateHeading& h, const calc::ResultsView& v);
// With `emissions`, an "emissions" object follows: tonnes of the voyage and of each route
// point, in scope, the allowances and their cost.
void write_results_json(std::ostream& out, const EstimateHeading& h, const calc::ResultsView& v,
                        const calc::Emissions* emissions = nullptr);
void write_print_lines(std::ostream& out, const std::vector<calc::PrintLine>& lines);

// A JSON string literal of UTF-8 text.
std::string json_string(const std::string& utf8);

}  // namespace datatool
