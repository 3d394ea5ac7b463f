/*
 * Converts one field between its stored form and the text of a CSV cell. On the way out,
 * export_cell takes text and numeric fields from their raw bytes and formats the other types from
 * the typed value. On the way in, import_cell has read_cell parse the text into a Cell, then lets
 * the engine check the typed values that read_cell did not already test against the field.
 * encode_text and decode_text are the two directions of the escaping that text fields go through.
 */
#include "datatool/field_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "data/cp1251.h"
#include "util/text.h"

namespace datatool {

namespace {

constexpr unsigned char kUnassigned = 0x98;

// The backslash is not tested here because encode_text handles it first, doubling it instead of
// writing it in hex.
bool needs_escape(unsigned char b) { return b < 0x20 || b == 0x7F || b == kUnassigned; }

// Returns -1 for anything that is no hex digit, so callers test for >= 0 before they calculate
// with it. Both cases are read, though encode_text writes capitals.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The whole of `s` must be the number: "12a", "+5" and a value too large for int all fail. `out`
// may have been changed even then, as "12a" stores 12 before the end check refuses it.
bool parse_int(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A part of a date or a time: its digits and nothing else (no sign: 10:-5:00 is no time).
bool parse_digits(std::string_view s, int& out) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
    return parse_int(s, out);
}

bool parse_date(std::string_view s, engine::Date& date) {
    int y, m, d;
    // The length is tested first, which keeps the two index reads and the substr calls below
    // within the text.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    if (!parse_digits(s.substr(0, 4), y) || !parse_digits(s.substr(5, 2), m) || !parse_digits(s.substr(8, 2), d))
        return false;
    if (y < 1) return false;  // there is no year 0000
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    // The range tests let 2023-04-31 through. Turning it into a day and back cannot give 31 April
    // again, so the comparison refuses it. By then `date` is already set, so a caller must not use
    // it after a false.
    date = engine::Date::from_ymd(y, m, d);
    int yy, mm, dd;
    date.to_ymd(yy, mm, dd);
    return yy == y && mm == m && dd == d;  // no 31 April
}

std::string date_text(engine::Date d) {
    int y, m, dd;
    d.to_ymd(y, m, dd);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, dd);
    return buf;
}

}  // namespace

// Ordinary bytes gather in `plain` and are converted as a run. Each escape flushes that run first,
// which keeps the output in input order: the bytes 41 00 5C become A\x00\\.
std::string encode_text(std::string_view bytes) {
    std::string out;
    std::string plain;
    auto flush = [&] {
        out += data::cp1251_to_utf8(plain);
        plain.clear();
    };
    for (char c : bytes) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b == '\\') {
            flush();
            out += "\\\\";
        } else if (needs_escape(b)) {
            flush();
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            out += buf;
        } else {
            plain += c;
        }
    }
    flush();
    return out;
}

// Undoes encode_text. On failure `bytes` may hold the part decoded so far, so only a true result
// makes it usable.
bool decode_text(std::string_view text, std::string& bytes, std::string& error) {
    bytes.clear();
    std::string plain;
    auto flush = [&]() -> bool {
        // A whole run is converted at once because one UTF-8 character may take several bytes.
        // Cutting runs at backslashes never splits a character, since that byte does not occur
        // inside a multi-byte sequence.
        auto cp = data::utf8_to_cp1251(plain);
        plain.clear();
        if (!cp.ok()) {
            error = cp.error;
            return false;
        }
        bytes += cp.bytes;
        return true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            plain += text[i];
            continue;
        }
        if (!flush()) return false;
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            bytes += '\\';
            // Steps over the second backslash, which would otherwise start an escape of its own.
            ++i;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && hex_digit(text[i + 2]) >= 0 &&
                   hex_digit(text[i + 3]) >= 0) {
            // The byte goes straight to the result, past the code page conversion, so values with
            // no character survive. For \x0A it is 0 * 16 + 10 = 10; the step of 3 and the loop's
            // own ++i then pass all four characters.
            bytes += static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
            i += 3;
        } else {
            error = "a backslash must be followed by another backslash or by xHH (two hex digits)";
            return false;
        }
    }
    return flush();
}

// Two switches: the first returns raw-byte types without decoding them, the second formats what
// table.get decoded. A failed read returns the engine's status unchanged, and it comes before the
// unsupported-type error.
engine::Result<std::string> export_cell(const engine::Table& table, const engine::FieldDef& field) {
    switch (field.type) {
    case 'C': {
        auto raw = table.get_raw(field.name);
        if (!raw) return raw.status();
        return encode_text(util::rtrim(*raw));
    }
    case 'N':
    case 'F': {
        auto raw = table.get_raw(field.name);
        if (!raw) return raw.status();
        return util::trim(*raw);
    }
    default:
        break;
    }
    auto v = table.get(field.name);
    if (!v) return v.status();
    const engine::Value& value = *v;
    switch (field.type) {
    case 'D':
        return value.date().empty() ? std::string() : date_text(value.date());
    case 'T': {
        engine::DateTime dt = value.datetime();
        if (dt.empty()) return std::string();
        std::string out = date_text(engine::Date{dt.jdn});
        char buf[32];
        int ms = dt.ms;
        // `ms` counts from midnight: 45296789 gives 12 hours, 754 % 60 = 34 minutes and 45296 % 60
        // = 56 seconds. The remaining 789 is added below as .789, and a zero remainder adds
        // nothing.
        std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
        out += buf;
        if (ms % 1000) {
            std::snprintf(buf, sizeof buf, ".%03d", ms % 1000);
            out += buf;
        }
        return out;
    }
    case 'L':
        // A value that is not logical gives an empty cell, which read_cell takes back as empty,
        // not as F.
        return value.is_logical() ? std::string(value.logical() ? "T" : "F") : std::string();
    case 'I':
        return std::to_string(value.integer());
    default:
        return engine::Status::error(engine::Code::unsupported,
                                     "field " + field.name + " is of a type the tool does not know");
    }
}

namespace {

// The engine's messages begin with the field ("field dist N(5): ..."), which the caller names.
std::string without_field_name(const std::string& message, const engine::FieldDef& field) {
    // The prefix is cut only if the message starts with this field's name and has a ": " after it;
    // any other message passes whole. "field dist N(5): too long" becomes "too long".
    const std::string lead = "field " + field.name;
    const size_t colon = message.find(": ");
    if (message.rfind(lead, 0) == 0 && colon != std::string::npos) return message.substr(colon + 2);
    return message;
}

bool read_cell(const engine::FieldDef& field, std::string_view text, Cell& cell, std::string& error) {
    // The caller's Cell may still hold an earlier value, so it is reset before anything can
    // return.
    cell = Cell{};
    // Blanks alone count as empty for every type but text, where only a cell of no length does; a
    // text cell of blanks is decoded and trimmed below.
    if (field.type != 'C' && util::trim(text).empty()) {
        cell.empty = true;
        return true;
    }
    switch (field.type) {
    case 'C': {
        if (text.empty()) {
            cell.empty = true;
            return true;
        }
        if (!decode_text(text, cell.raw, error)) return false;
        cell.raw = util::rtrim(cell.raw);
        // The length is measured after decoding and trimming, in stored bytes: \x00 is four
        // characters in the cell but one in the field, and trailing blanks never cause a refusal.
        if (cell.raw.size() > static_cast<size_t>(field.length)) {
            error = "the text is " + std::to_string(cell.raw.size()) + " characters long; the field holds " +
                    std::to_string(field.length);
            return false;
        }
        return true;
    }
    case 'N':
    case 'F': {
        // The engine's own rule decides; the field's decimals are written out where they fit.
        const std::string t = util::trim(text);
        auto stored = engine::Table::number_text(field, t);
        if (!stored) {
            error = without_field_name(stored.status().message(), field);
            return false;
        }
        std::string padded = util::trim(*stored);
        // With two decimals, "12.5" has one and becomes "12.50", and "12" becomes "12.00". The
        // subtraction is unsigned, so it relies on number_text never returning more decimals than
        // the field has. If the longer text no longer fits, the shorter one stays.
        if (field.decimals > 0) {
            const size_t point = padded.find('.');
            const size_t have = point == std::string::npos ? 0 : padded.size() - point - 1;
            std::string longer = padded + (point == std::string::npos ? "." : "") +
                                 std::string(size_t(field.decimals) - have, '0');
            if (engine::Table::number_text(field, longer)) padded = longer;
        }
        // Read from the final text, so that `raw` and `value` describe the same number.
        const double v = std::strtod(padded.c_str(), nullptr);
        cell.raw = padded;
        cell.value = engine::Value(v);
        return true;
    }
    case 'I': {
        int v;
        if (!parse_int(util::trim(text), v)) {
            error = "\"" + util::trim(text) + "\" is not a whole number";
            return false;
        }
        cell.value = engine::Value(static_cast<int32_t>(v));
        return true;
    }
    case 'L': {
        std::string t = util::trim(text);
        // Y and N are accepted on input as well, though export_cell writes only T and F.
        if (t == "T" || t == "t" || t == "Y" || t == "y") {
            cell.value = engine::Value(true);
        } else if (t == "F" || t == "f" || t == "N" || t == "n") {
            cell.value = engine::Value(false);
        } else {
            error = "\"" + t + "\" is not a logical value (T or F)";
            return false;
        }
        return true;
    }
    case 'D': {
        engine::Date d;
        if (!parse_date(util::trim(text), d)) {
            error = "\"" + util::trim(text) + "\" is not a date of the form YYYY-MM-DD";
            return false;
        }
        cell.value = engine::Value(d);
        return true;
    }
    case 'T': {
        std::string t = util::trim(text);
        engine::Date d;
        int h = 0, m = 0, s = 0, ms = 0;
        // The length test must come first, as it guards every fixed position after it: date at 0,
        // hours at 11, minutes at 14, seconds at 17, 19 characters in all.
        bool ok = t.size() >= 19 && parse_date(std::string_view(t).substr(0, 10), d) && t[10] == ' ' &&
                  t[13] == ':' && t[16] == ':' && parse_digits(std::string_view(t).substr(11, 2), h) &&
                  parse_digits(std::string_view(t).substr(14, 2), m) && parse_digits(std::string_view(t).substr(17, 2), s) &&
                  h < 24 && m < 60 && s < 60;
        // A fraction needs exactly three digits, 19 + 1 + 3 = 23 characters, so ".5" is refused
        // instead of being read as 5 milliseconds.
        if (ok && t.size() > 19)
            ok = t.size() == 23 && t[19] == '.' && parse_digits(std::string_view(t).substr(20, 3), ms);
        if (!ok) {
            error = "\"" + t + "\" is not a date-time of the form YYYY-MM-DD HH:MM:SS or YYYY-MM-DD HH:MM:SS.mmm";
            return false;
        }
        // Reverses the split in export_cell: 12:34:56.789 is 754 minutes, 45296 seconds, 45296789
        // milliseconds. The largest time, 86399999, fits an int.
        cell.value = engine::Value(engine::DateTime{d.jdn, ((h * 60 + m) * 60 + s) * 1000 + ms});
        return true;
    }
    default:
        error = "the field is of a type the tool does not know";
        return false;
    }
}

}  // namespace

bool import_cell(const engine::FieldDef& field, std::string_view text, Cell& cell, std::string& error) {
    // Text length and numeric fit are settled in here, which is why those types skip the engine
    // check below.
    if (!read_cell(field, text, cell, error)) return false;
    // What the engine would refuse is refused here, before any row is written.
    if (cell.empty || field.type == 'C' || field.type == 'N' || field.type == 'F') return true;
    if (engine::Status st = engine::Table::check_value(field, cell.value); !st) {
        error = without_field_name(st.message(), field);
        return false;
    }
    return true;
}

}  // namespace datatool
