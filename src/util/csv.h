#pragma once
// CSV as the data tool and the seed loader read it, and as the data tool writes it:
// comma-separated, fields quoted with double quotes when they hold a comma, a quote, a line
// break or blanks at either end; a quote inside a quoted field is doubled. Lines end with
// CRLF or LF; a byte-order mark before the first row is skipped.

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace util {

void write_csv_row(std::ostream& out, const std::vector<std::string>& fields);

class CsvReader {
public:
    explicit CsvReader(std::istream& in) : in_(in) {}
    // The next row, or nothing at the end of the input. A malformed row (a quote that is
    // never closed, text after a closing quote) sets `error`.
    std::optional<std::vector<std::string>> next(std::string& error);
    // The line the last row began on, from 1.
    int line() const { return row_line_; }
    // Whether the last row was an empty line (it reads as one empty field).
    bool blank_line() const { return blank_; }

private:
    std::istream& in_;
    int line_ = 0;
    int row_line_ = 0;
    bool first_ = true;
    bool blank_ = false;
};

}  // namespace util
