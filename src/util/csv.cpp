/*
 * Turns rows of texts into CSV lines and reads them back, one row per call. The reader takes
 * physical lines from the stream it was given and walks each with an index, and a quoted field may
 * pull in further lines. Two counters are shared between calls: one follows every physical line,
 * the other keeps where the current row began. A malformed row comes back with the fields finished
 * so far and a message in error, which is left untouched otherwise, so a caller has to clear it
 * beforehand.
 */
#include "util/csv.h"

namespace util {

void write_csv_row(std::ostream& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        if (i) out << ',';
        // Blanks at either end force quotes too, so they stay visibly part of the field.
        bool quote = f.find_first_of(",\"\r\n") != std::string::npos ||
                     (!f.empty() && (f.front() == ' ' || f.back() == ' '));
        if (!quote) {
            out << f;
            continue;
        }
        out << '"';
        for (char c : f) {
            if (c == '"') out << '"';
            out << c;
        }
        out << '"';
    }
    out << "\r\n";
}

std::optional<std::vector<std::string>> CsvReader::next(std::string& error) {
    std::string line;
    if (!std::getline(in_, line)) return std::nullopt;
    ++line_;
    row_line_ = line_;
    if (first_) {
        first_ = false;
        if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a byte-order mark
    }
    blank_ = line.empty() || line == "\r";
    std::vector<std::string> fields;
    std::string cur;
    size_t i = 0;
    for (;;) {
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    // A quoted field goes on over the line break.
                    std::string more;
                    if (!std::getline(in_, more)) {
                        error = "a quoted field is never closed";
                        return fields;
                    }
                    ++line_;
                    // getline took the LF but left the CR of a CRLF, so a break inside quotes is
                    // stored as a plain LF.
                    if (!cur.empty() && cur.back() == '\r') cur.pop_back();
                    cur += '\n';
                    line = more;
                    i = 0;
                    continue;
                }
                char c = line[i++];
                if (c == '"') {
                    // A doubled quote stands for one: "a""b" in quotes reads as a"b.
                    if (i < line.size() && line[i] == '"') {
                        cur += '"';
                        ++i;
                        continue;
                    }
                    break;
                }
                cur += c;
            }
            if (i < line.size() && line[i] == '\r' && i + 1 == line.size()) ++i;
            if (i < line.size() && line[i] != ',') {
                error = "text after a closing quote";
                return fields;
            }
        } else {
            size_t end = line.find(',', i);
            std::string part = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            // Only the last field of a line can hold the CR of its CRLF.
            if (end == std::string::npos && !part.empty() && part.back() == '\r') part.pop_back();
            cur = part;
            i = end == std::string::npos ? line.size() : end;
        }
        fields.push_back(cur);
        cur.clear();
        if (i >= line.size()) break;
        ++i;  // the comma
        // A comma at the end of the line still opens a field: a, gives "a" and "".
        if (i >= line.size()) {
            fields.emplace_back();
            break;
        }
    }
    return fields;
}

}  // namespace util
