#pragma once
// The seed files' CSV: UTF-8 text (a byte-order mark is skipped), a header row, fields
// separated by commas, a field in double quotes when it holds a comma, a quote or a line
// break (a quote inside is doubled). Lines end with LF or CRLF; empty lines are skipped.

#include <string>
#include <vector>

namespace seed {

struct CsvRow {
    int line = 0;  // the line the row begins on, from 1
    std::vector<std::string> cells;
};

struct CsvFile {
    std::vector<std::string> header;
    std::vector<CsvRow> rows;
    // The column of a header name (exact), or -1.
    int column(const std::string& name) const;
};

// Reads a whole file. False with `error` naming the file and line when it cannot be read,
// a quote is never closed, or a row has another number of cells than the header.
bool read_csv(const std::string& path, CsvFile& file, std::string& error);

// The same rules over text already in memory; `name` stands for the file in messages.
bool parse_csv(const std::string& text, const std::string& name, CsvFile& file, std::string& error);

}  // namespace seed
