/*
 * Turns the text of a values file into an ordered list of typed values and back. parse passes each
 * line it accepts to set, which keeps values_ in order of first appearance and where_ as its index
 * by capitalised name; the typed getters and setters work through find and set. read merges a
 * parsed file into the values already held, and write hands the serialized whole to
 * write_file_replacing. Numbers stay text until number() is called.
 */
#include "app/core/memfile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/core/paths.h"
#include "util/text.h"

namespace app {

namespace {

// Line ends inside a text must be escaped, because parse splits the file at each LF before it
// looks at quotes.
std::string quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

std::optional<std::string> unquote(const std::string& raw) {
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return std::nullopt;
    std::string out;
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
        char c = raw[i];
        // A backslash right before the closing quote has nothing to escape and stands for itself:
        // the raw value "a\" gives a\, so a directory typed by hand with a trailing backslash
        // still reads.
        if (c == '\\' && i + 2 < raw.size()) {
            c = raw[++i];
            switch (c) {
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            default: break;  // \\ and \" stand for themselves
            }
        }
        out += c;
    }
    return out;
}

// The whole text must be one finite number: "12abc" and "3 " fail because characters are left
// over, and "inf" and "nan" fail the isfinite test.
std::optional<double> parse_number(const std::string& text) {
    double value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Fifteen significant digits keep short decimals short: 0.1 is written as 0.1, where seventeen
// would give 0.10000000000000001.
std::string format_number(double number) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", number);
    return buffer;
}

}  // namespace

MemFile MemFile::parse(const std::string& bytes) {
    MemFile file;
    const size_t first_end = bytes.find('\n');
    // The first line decides for the whole file; a text without any LF counts as LF-ended.
    file.crlf_ = first_end != std::string::npos && first_end > 0 && bytes[first_end - 1] == '\r';
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        // The CR of a CRLF line end; a line of a known type never ends in one of its own.
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr && file.crlf_) line.pop_back();
        const size_t name_end = line.find(' ');
        if (line.empty() || line[0] == '#' || name_end == std::string::npos || name_end == 0) continue;
        const size_t type_end = line.find(' ', name_end + 1);
        // The type must be exactly one character: in "spr_p_adm N 3" the spaces are at 9 and 11. A
        // missing second space fails this test too.
        if (type_end != name_end + 2) continue;
        MemValue value;
        value.type = line[name_end + 1];
        std::string raw = line.substr(type_end + 1);
        const bool known = value.type == 'C' || value.type == 'N' || value.type == 'L';
        // Reached with a CR only when the first line ended in LF alone: known types drop the stray
        // CR, other types keep it as data.
        if (known && !raw.empty() && raw.back() == '\r') raw.pop_back();
        switch (value.type) {
        case 'C': {
            auto text = unquote(raw);
            if (!text) continue;
            value.text = *text;
            break;
        }
        case 'N':
            // The number is checked but stored as written, so "3.50" goes back to the file as
            // "3.50".
            if (!parse_number(raw)) continue;
            value.text = raw;
            break;
        case 'L': {
            const std::string flag = util::ascii_upper(raw);
            if (flag != ".T." && flag != ".F.") continue;
            value.text.assign(1, flag == ".T." ? 'T' : 'F');
            break;
        }
        default:
            value.text = raw;
        }
        // When a name comes twice, the later value wins but stays at the first one's place and
        // spelling.
        file.set(line.substr(0, name_end), value);
    }
    return file;
}

std::string MemFile::serialize() const {
    const char* eol = crlf_ ? "\r\n" : "\n";
    // parse skips this line as a comment, so repeated reading and writing does not pile it up.
    // Other comments are not stored and do not come back.
    std::string out = std::string("# Kovran values: name, type (C text, N number, L logical), value") + eol;
    for (const auto& [name, value] : values_) {
        out += name;
        out += ' ';
        out += value.type;
        out += ' ';
        switch (value.type) {
        case 'C': out += quote(value.text); break;
        case 'L': out += value.text == "T" ? ".T." : ".F."; break;
        default: out += value.text;
        }
        out += eol;
    }
    return out;
}

bool MemFile::read(const std::string& path) {
    if (!file_exists(path)) return false;
    const MemFile loaded = parse(memoread(path));
    // Line ends are taken over only while nothing is held yet; merging a second file keeps those
    // of the first.
    if (values_.empty()) crlf_ = loaded.crlf_;
    for (const auto& [name, value] : loaded.values_) set(name, value);
    return true;
}

bool MemFile::write(const std::string& path) const {
    return write_file_replacing(path, serialize());
}

const MemValue* MemFile::find(const std::string& name) const {
    // Names are matched without regard to case, as the program's variables are.
    const auto it = where_.find(util::ascii_upper(name));
    // The pointer leads into values_, so adding a new name may invalidate it.
    return it == where_.end() ? nullptr : &values_[it->second].second;
}

bool MemFile::has(const std::string& name) const { return find(name) != nullptr; }

void MemFile::set(const std::string& name, MemValue value) {
    // The size before the append is the index the new value will get. Entries are not removed or
    // reordered anywhere in the class, which keeps the stored indexes right.
    auto [it, added] = where_.try_emplace(util::ascii_upper(name), values_.size());
    if (added) values_.emplace_back(name, std::move(value));
    else values_[it->second].second = std::move(value);
}

void MemFile::set_text(const std::string& name, const std::string& text) { set(name, {'C', text}); }
void MemFile::set_number(const std::string& name, double number) { set(name, {'N', format_number(number)}); }
void MemFile::set_logical(const std::string& name, bool value) { set(name, {'L', value ? "T" : "F"}); }

std::optional<std::string> MemFile::text(const std::string& name) const {
    const MemValue* v = find(name);
    if (!v || v->type != 'C') return std::nullopt;
    return v->text;
}

std::optional<double> MemFile::number(const std::string& name) const {
    const MemValue* v = find(name);
    if (!v || v->type != 'N') return std::nullopt;
    return parse_number(v->text);
}

std::optional<bool> MemFile::logical(const std::string& name) const {
    const MemValue* v = find(name);
    if (!v || v->type != 'L') return std::nullopt;
    return v->text == "T";
}

}  // namespace app
