#pragma once
// A report layout and the pages it makes of a print table's lines. The layout is a text
// file shipped with the program (format in layouts/README.md): a band of template rows per
// section identifier, a page header and footer, and what opens and closes the report.
// Everything is laid out on a grid of characters, so the columns stay aligned exactly as
// the writers formatted them; the painter only picks a fixed-pitch font that fits the grid
// on the paper. Texts are the print table's bytes (Windows-1251), one byte a character.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "print/table/print_bas.h"

namespace print {

// One row of a band: literal text with fields in braces. {text1} puts the field as it is,
// {text1:20} left-aligned in 20 characters, {amo:>12} right-aligned; {$name} is a value of
// the report (company, title, date, page, pages, page_of, or what the window hands over). A value of
// several lines makes the row repeat once per line.
struct Band {
    std::string id;
    std::vector<std::string> rows;
    bool bold = false;
    std::string heading;    // band repeated above this one when it starts a page
    bool keep_with_next = false;  // never the last thing on a page
    int need = 0;                 // starts a new page unless this many rows are left
};

struct Layout {
    std::string name;
    int width = 100;                // characters per line
    bool landscape = false;
    std::vector<std::string> page_header, page_footer;
    std::optional<Band> report_header, report_footer;
    std::map<std::string, Band> bands;  // by section identifier
};

// A layout read from its text, or a message naming the line at fault.
struct LayoutResult {
    std::optional<Layout> layout;
    std::string error;
};
LayoutResult parse_layout(const std::string& text, const std::string& name);
LayoutResult load_layout(const std::string& path, const std::string& name);

// Where the shipped layouts are: REPORT beside the executable, else the source tree's
// copy (a program run from its build directory).
std::string layout_path(const std::string& program_dir, const std::string& name);

struct PageRow {
    std::string text;
    bool bold = false;
};
using Page = std::vector<PageRow>;

using Values = std::map<std::string, std::string>;

// What every printout's page header shows: the company, what is printed (the estimate's
// name) and the date, as $company, $title and $date.
inline Values report_values(const std::string& company, const std::string& title, const std::string& date) {
    return {{"company", company}, {"title", title}, {"date", date}};
}

// The pages of a report: at most `rows_per_page` rows each, the page header on top and
// the footer at the bottom of every page; a band is not split unless it alone is longer
// than a page, and a band that starts a page gets its heading band above it again.
std::vector<Page> paginate(const Layout& layout, const std::vector<PrintLine>& lines, const Values& values,
                           int rows_per_page);

// One template row filled for a line (exposed for tests of the field syntax).
std::vector<std::string> fill_row(const std::string& row, const PrintLine* line, const Values& values);

}  // namespace print
