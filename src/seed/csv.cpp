#include "seed/csv.h"

#include <fstream>
#include <sstream>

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
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int line = 1;
    bool first = true;
    while (i < text.size()) {
        if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            i += text[i] == '\r' ? 2 : 1;
            ++line;
            continue;
        }
        CsvRow row;
        row.line = line;
        std::string cell;
        bool quoted = false;
        bool ended = false;
        while (!ended) {
            if (i >= text.size()) {
                if (quoted) {
                    error = name + ":" + std::to_string(row.line) + ": a quoted field is never closed";
                    return false;
                }
                ended = true;
                break;
            }
            char c = text[i];
            if (quoted) {
                if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    i += 2;
                } else if (c == '"') {
                    quoted = false;
                    ++i;
                } else {
                    if (c == '\n') ++line;
                    cell += c;
                    ++i;
                }
                continue;
            }
            if (c == '"' && cell.empty()) {
                quoted = true;
                ++i;
            } else if (c == ',') {
                row.cells.push_back(std::move(cell));
                cell.clear();
                ++i;
            } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
                i += c == '\r' ? 2 : 1;
                ++line;
                ended = true;
            } else {
                cell += c;
                ++i;
            }
        }
        row.cells.push_back(std::move(cell));
        if (first) {
            file.header = std::move(row.cells);
            first = false;
            continue;
        }
        if (row.cells.size() != file.header.size()) {
            error = name + ":" + std::to_string(row.line) + ": " + std::to_string(row.cells.size()) +
                    " fields where the header has " + std::to_string(file.header.size());
            return false;
        }
        file.rows.push_back(std::move(row));
    }
    if (first) {
        error = name + ": no header row";
        return false;
    }
    return true;
}

}  // namespace seed
