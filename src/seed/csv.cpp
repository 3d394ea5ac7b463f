/*
 * Turns seed CSV text into a header and rows that remember their line numbers. `read_csv` loads
 * the whole file and hands it to `parse_csv`, which lets the reader split the cells and checks the
 * shape of the table.
 */
#include "seed/csv.h"

#include <fstream>
#include <sstream>

#include "util/csv.h"

namespace seed {

int CsvFile::column(const std::string& name) const {
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return static_cast<int>(i);
    return -1;
}

bool read_csv(const std::string& path, CsvFile& file, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse_csv(text.str(), path, file, error);
}

bool parse_csv(const std::string& text, const std::string& name, CsvFile& file, std::string& error) {
    file = {};
    std::istringstream in(text);
    util::CsvReader reader(in);
    bool first = true;
    std::string why;
    while (auto cells = reader.next(why)) {
        if (!why.empty()) {
            error = name + ":" + std::to_string(reader.line()) + ": " + why;
            return false;
        }
        if (reader.blank_line()) continue;  // the seed files space their rows out at will
        if (first) {
            file.header = std::move(*cells);
            first = false;
            continue;
        }
        if (cells->size() != file.header.size()) {
            error = name + ":" + std::to_string(reader.line()) + ": " + std::to_string(cells->size()) +
                    " fields where the header has " + std::to_string(file.header.size());
            return false;
        }
        file.rows.push_back({reader.line(), std::move(*cells)});
    }
    // Empty text or blank lines alone end here; a header without rows is accepted.
    if (first) {
        error = name + ": no header row";
        return false;
    }
    return true;
}

}  // namespace seed
