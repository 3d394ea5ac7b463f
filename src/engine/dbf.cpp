/*
 * Translates between the bytes of a DBF table file and typed values, and checks both directions.
 * For an existing table, parse_header turns the header bytes into a Layout or refuses them; for a
 * new one, normalise_fields vets the definitions, layout_of places them in the record and
 * build_header writes the bytes. Field contents then go through decode or the stricter
 * decode_checked on reading, and through encode or number_field_text on writing. These take a bare
 * pointer and rely on the field's length alone, so the FieldDef must have passed check_field and
 * the buffer must hold that many bytes. Nothing is kept between calls.
 */
#include "engine/dbf.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/platform.h"

namespace engine::dbf {

// Numbers are put together byte by byte, lowest first, so the result depends neither on the host's
// byte order nor on the alignment of `p`. Each byte is widened to unsigned before the shift,
// because shifting a promoted int by 24 could reach its sign bit.
uint32_t get_u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t get_u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// The inverse of get_u32: 0x01020304 is stored as 04 03 02 01.
void put_u32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
void put_u16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Folds only the ASCII letters, whatever the locale; bytes from 0x80 up must match exactly.
bool iequals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

namespace {

bool known_version(uint8_t v) {
    // dBase III, Visual FoxPro (plain, autoincrement) and the memo-carrying marks of
    // dBase III/IV and FoxPro 2: those are read when the table has no memo field.
    return v == 0x03 || v == 0x30 || v == 0x31 || v == 0x83 || v == 0x8B || v == 0xF5;
}

// Ten characters at most, so that build_header can copy a name into its 11-byte slot and still
// leave a NUL behind it. Applied to new tables only: parse_header asks no more of a name than that
// it is not empty.
bool valid_name(const std::string& n) {
    if (n.empty() || n.size() > 10) return false;
    auto alpha = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(n[0])) return false;
    for (unsigned char c : n)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

std::string describe(const FieldDef& f) {
    std::string s = f.name + " " + f.type + "(" + std::to_string(f.length);
    if (f.decimals) s += "," + std::to_string(f.decimals);
    return s + ")";
}

// Shared by parse_header and normalise_fields. It reports a bad shape as `corrupt`, which fits a
// file read from disk; normalise_fields turns that code into `invalid` for definitions that come
// from a caller.
Status check_field(const FieldDef& f, const std::string& path) {
    auto bad = [&](const std::string& why) {
        return Status::error(Code::corrupt, "field " + describe(f) + " of " + path + " " + why);
    };
    switch (f.type) {
    case 'C':
        if (f.length < 1 || f.length > 254) return bad("has a length outside 1..254");
        break;
    case 'N':
    case 'F':
        if (f.length < 1 || f.length > 20) return bad("has a length outside 1..20");
        // Decimals need room for the point and at least one digit before it: N(5,3) passes, as 3
        // <= 5 - 2, while N(5,4) does not. Without decimals any length from 1 will do.
        if (f.decimals < 0 || f.decimals > 15 || (f.decimals > 0 && f.decimals > f.length - 2))
            return bad("has decimals that do not fit its length");
        break;
    case 'D':
    case 'T':
        if (f.length != 8) return bad("is not 8 bytes long");
        break;
    case 'L':
        if (f.length != 1) return bad("is not 1 byte long");
        break;
    case 'I':
        if (f.length != 4) return bad("is not 4 bytes long");
        break;
    case 'M':
    case 'G':
    case 'B':
    case 'P':
    case 'W':
        return Status::error(Code::unsupported, "table " + path + " has the memo field " + f.name +
                                                    " (type " + f.type + "), which this program does not read");
    default:
        // A letter, a digit, '@' or '+' is taken as a real type that is merely not supported here;
        // any other byte means that the descriptor itself is damaged.
        if (!(f.type >= 'A' && f.type <= 'Z') && !(f.type >= '0' && f.type <= '9') && f.type != '@' && f.type != '+')
            return Status::error(Code::corrupt, "table " + path + " is damaged: the field " + f.name + " has no valid type");
        return Status::error(Code::unsupported, "table " + path + " has the field " + f.name + " of type '" +
                                                    std::string(1, f.type) + "', which this program does not read");
    }
    return Status::ok();
}

}  // namespace

// `data` holds the first `size` bytes of the file and `file_size` is the length of the whole file,
// so a caller may pass just the header. The checks run in an order that matters: each length is
// proved before anything is read through it.
Result<Layout> parse_header(const uint8_t* data, size_t size, uint64_t file_size, const std::string& path) {
    auto corrupt = [&](const std::string& why) {
        return Status::error(Code::corrupt, "table " + path + " is damaged: " + why);
    };
    if (size < kFixedHeader || file_size < kFixedHeader) return corrupt("the file is shorter than a table header");
    Layout l;
    l.version = data[kOffVersion];
    if (!known_version(l.version))
        return Status::error(Code::unsupported, "file " + path + " is not a table of a kind this program reads (version byte " +
                                                    std::to_string(l.version) + ")");
    l.count = get_u32(data + kOffCount);
    l.header_len = get_u16(data + kOffHeaderLen);
    l.record_len = get_u16(data + kOffRecordLen);
    l.codepage = data[kOffCodepage];
    // The smallest header possible is the fixed part plus the end mark of the field list.
    if (l.header_len < kFixedHeader + 1) return corrupt("wrong header length " + std::to_string(l.header_len));
    if (l.header_len > file_size) return corrupt("header length " + std::to_string(l.header_len) + " beyond the end of the file");
    // Everything below indexes `data` up to header_len, so this check is what keeps the descriptor
    // loop inside the buffer.
    if (size < l.header_len) return corrupt("header cut short");

    // Starts at 1 because the first byte of every record is its deletion mark. With the fields
    // C(10) and N(5,2) the offsets become 1 and 11, and the record length 16.
    uint32_t sum = 1;
    size_t pos = kFixedHeader;
    bool terminated = false;
    while (pos < l.header_len) {
        if (data[pos] == kTerminator) {
            terminated = true;
            break;
        }
        // A descriptor that would run past the header ends the loop without an end mark, which is
        // refused below as damage.
        if (pos + kDescriptorLen > l.header_len) break;
        const uint8_t* d = data + pos;
        FieldDef f;
        size_t n = 0;
        while (n < 11 && d[kDescName + n] != 0) ++n;
        f.name.assign(reinterpret_cast<const char*>(d + kDescName), n);
        f.type = char(d[kDescType]);
        if (f.type >= 'a' && f.type <= 'z') f.type = char(f.type - 32);
        f.length = d[kDescLength];
        // The decimals byte counts for N and F only; for other types it is ignored, so whatever a
        // writer left there cannot fail the field.
        f.decimals = (f.type == 'N' || f.type == 'F') ? d[kDescDecimals] : 0;
        if (f.name.empty()) return corrupt("a field without a name");
        // Has to come before the length is added to `sum`, so that the offsets are built from
        // checked lengths only.
        if (auto s = check_field(f, path); !s) return s;
        l.offsets.push_back(sum);
        sum += uint32_t(f.length);
        l.fields.push_back(std::move(f));
        pos += kDescriptorLen;
    }
    if (!terminated) return corrupt("the field list has no end mark within the header length");
    if (l.fields.empty()) return corrupt("no fields");
    if (l.fields.size() > kMaxFields)
        return corrupt(std::to_string(l.fields.size()) + " fields, more than the " + std::to_string(kMaxFields) + " a table can have");
    // Where the records begin follows from the field list: right after its end mark (one
    // 0x00 may follow in dBase III tables), or after the backlink in Visual FoxPro ones. A
    // header length that says otherwise would shift every field of every record.
    const size_t end_mark = pos + 1;
    const bool foxpro = l.version == 0x30 || l.version == 0x31;
    const bool fits = foxpro ? l.header_len == end_mark + kBacklinkLen
                             : l.header_len == end_mark || l.header_len == end_mark + 1 ||
                                   l.header_len == end_mark + kBacklinkLen;
    if (!fits)
        return corrupt("header length " + std::to_string(l.header_len) + " does not match its " +
                       std::to_string(l.fields.size()) + " fields (" +
                       std::to_string(foxpro ? end_mark + kBacklinkLen : end_mark) + " expected)");
    // Records are addressed by record_len and fields by the offsets summed above; if the two
    // disagreed, reads would run into the neighbouring record or leave bytes unaccounted for.
    if (sum != l.record_len)
        return corrupt("record length " + std::to_string(l.record_len) + " does not match the fields (" +
                       std::to_string(sum) + ")");
    // Calculated in 64 bits: 70,000,000 records of 100 bytes make 7,000,000,000, which would wrap
    // in 32 bits and let a wrong count pass. A file longer than needed is accepted, since bytes
    // may follow the last record.
    const uint64_t needed = uint64_t(l.header_len) + uint64_t(l.count) * l.record_len;
    if (needed > file_size)
        return corrupt("the header counts " + std::to_string(l.count) + " records, beyond the end of the file");
    return l;
}

// Returns a cleaned copy of a caller's field list: type letters in upper case, lengths of
// fixed-size types set, and decimals cleared where they mean nothing. Callers should go on with
// the result, not with their own list, as layout_of and build_header check nothing themselves.
Result<std::vector<FieldDef>> normalise_fields(const std::vector<FieldDef>& fields, const std::string& path) {
    if (fields.empty()) return Status::error(Code::invalid, "a table needs at least one field: " + path);
    if (fields.size() > kMaxFields) return Status::error(Code::invalid, "too many fields for " + path);
    std::vector<FieldDef> out;
    uint32_t sum = 1;
    for (FieldDef f : fields) {
        if (f.type >= 'a' && f.type <= 'z') f.type = char(f.type - 32);
        if (!valid_name(f.name)) return Status::error(Code::invalid, "field name '" + f.name + "' is not valid for " + path);
        // Compared without regard to case, so "Name" and "NAME" cannot both be in one table.
        for (auto& g : out)
            if (iequals(g.name, f.name)) return Status::error(Code::invalid, "field " + f.name + " twice in " + path);
        // Types with a single possible length get it here, whatever the caller gave; C, N and F
        // keep the caller's length, which check_field then judges.
        switch (f.type) {
        case 'D': case 'T': f.length = 8; f.decimals = 0; break;
        case 'L': f.length = 1; f.decimals = 0; break;
        case 'I': f.length = 4; f.decimals = 0; break;
        case 'C': f.decimals = 0; break;
        default: break;
        }
        if (auto s = check_field(f, path); !s) return Status::error(s.code() == Code::corrupt ? Code::invalid : s.code(), s.message());
        sum += uint32_t(f.length);
        out.push_back(f);
    }
    // The record length is stored in 16 bits, and layout_of narrows its sum to that without a
    // check; this limit keeps the cast from cutting anything off.
    if (sum > 65500) return Status::error(Code::invalid, "records too long for " + path);
    return out;
}

// Offsets follow the same rule as in parse_header, from 1 onwards. The header length includes the
// backlink area, which parse_header insists on for Visual FoxPro tables.
Layout layout_of(const std::vector<FieldDef>& fields, uint8_t codepage) {
    Layout l;
    l.codepage = codepage;
    l.fields = fields;
    uint32_t sum = 1;
    for (auto& f : fields) {
        l.offsets.push_back(sum);
        sum += uint32_t(f.length);
    }
    l.record_len = uint16_t(sum);
    l.header_len = uint16_t(kFixedHeader + kDescriptorLen * fields.size() + 1 + kBacklinkLen);
    return l;
}

// Writes three bytes: years since 1900, month from 1, day. 14 March 2026 becomes 126, 3, 14;
// tm_mon counts from 0, hence the + 1.
void stamp_today(uint8_t* p) {
    std::time_t now = std::time(nullptr);
    const std::tm tm = local_time(now);
    p[0] = uint8_t(tm.tm_year);
    p[1] = uint8_t(tm.tm_mon + 1);
    p[2] = uint8_t(tm.tm_mday);
}

std::vector<uint8_t> build_header(const std::vector<FieldDef>& fields, uint8_t codepage, uint32_t count) {
    Layout l = layout_of(fields, codepage);
    // The zero fill does real work: it pads the field names with NULs, and leaves the backlink
    // area and the unused header bytes zero.
    std::vector<uint8_t> h(l.header_len, 0);
    h[kOffVersion] = kVersionFoxPro;
    stamp_today(&h[kOffUpdated]);
    put_u32(&h[kOffCount], count);
    put_u16(&h[kOffHeaderLen], l.header_len);
    put_u16(&h[kOffRecordLen], l.record_len);
    h[kOffFlags] = 0;
    h[kOffCodepage] = codepage;
    for (size_t i = 0; i < fields.size(); ++i) {
        uint8_t* d = &h[kFixedHeader + i * kDescriptorLen];
        std::memcpy(d + kDescName, fields[i].name.data(), fields[i].name.size());
        d[kDescType] = uint8_t(fields[i].type);
        put_u32(d + kDescDisplacement, l.offsets[i]);
        d[kDescLength] = uint8_t(fields[i].length);
        d[kDescDecimals] = uint8_t(fields[i].decimals);
        d[kDescFlags] = 0;
    }
    h[kFixedHeader + fields.size() * kDescriptorLen] = kTerminator;
    return h;
}

// The lenient reading: blanks and NULs around the number are dropped, an empty field is 0, and
// text after a valid number is ignored. To tell a blank or damaged field from a real 0,
// is_number_text has to look at the bytes first.
double parse_number(const char* bytes, size_t length) {
    size_t b = 0, e = length;
    while (b < e && (bytes[b] == ' ' || bytes[b] == 0)) ++b;
    while (e > b && (bytes[e - 1] == ' ' || bytes[e - 1] == 0)) --e;
    if (b == e) return 0;
    const char* first = bytes + b;
    // from_chars takes a minus sign but no plus sign, so a plus is stepped over here.
    if (*first == '+') ++first;
    double v = 0;
    auto r = std::from_chars(first, bytes + e, v);
    if (r.ec != std::errc()) return 0;  // asterisks of an overflow or foreign garbage read as 0
    return v;
}

// Writes the value right-aligned in exactly `width` characters, or returns false and leaves `out`
// alone when it is not finite or does not fit. Rounding works on the decimal digits, half away
// from zero.
bool format_number(double value, int width, int decimals, std::string& out) {
    if (!std::isfinite(value)) return false;
    char buf[400];
    // Gives the shortest digits that read back as the same double, so rounding sees the number a
    // user would see: 2.675 to two decimals gives 2.68, although the stored double lies slightly
    // below 2.675. The longest fixed form of a double stays under 400 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    if (r.ec != std::errc()) return false;
    std::string digits(buf, r.ptr);
    std::string ip = digits, fp;
    if (auto dot = digits.find('.'); dot != std::string::npos) {
        ip = digits.substr(0, dot);
        fp = digits.substr(dot + 1);
    }
    bool up = false;
    if (int(fp.size()) > decimals) {
        // The first digit cut off decides the rounding, so it must be read before the resize drops
        // it.
        up = fp[size_t(decimals)] >= '5';
        fp.resize(size_t(decimals));
    }
    while (int(fp.size()) < decimals) fp.push_back('0');
    if (up) {
        // Carry through the fraction and the integer digits.
        int i = int(fp.size()) - 1;
        for (; i >= 0; --i) {
            if (fp[size_t(i)] == '9') fp[size_t(i)] = '0';
            else { ++fp[size_t(i)]; break; }
        }
        // The carry ran out of the fraction: 9.995 to two decimals has "99" turned to "00", then
        // the 9 before the point to 0, and a new leading 1 makes 10.00.
        if (i < 0) {
            int j = int(ip.size()) - 1;
            for (; j >= 0; --j) {
                if (ip[size_t(j)] == '9') ip[size_t(j)] = '0';
                else { ++ip[size_t(j)]; break; }
            }
            if (j < 0) ip.insert(ip.begin(), '1');
        }
    }
    // Looks at the digits after rounding, so that -0.001 to two decimals is written as 0.00 and
    // not as -0.00.
    bool zero = true;
    for (char c : ip + fp)
        if (c != '0') zero = false;
    std::string text = (value < 0 && !zero) ? "-" : "";
    text += ip;
    // Too wide with all its decimals: trailing zero decimals may go (12.5 in N(5,3) is
    // "12.50"), as tables of earlier writers hold them; a digit that carries value never.
    while (int(text.size() + (fp.empty() ? 0 : fp.size() + 1)) > width && !fp.empty() && fp.back() == '0') fp.pop_back();
    // When all decimals were dropped the point goes too: 100 in N(3,1) is written as "100".
    if (!fp.empty()) text += "." + fp;
    if (int(text.size()) > width) return false;
    out.assign(size_t(width) - text.size(), ' ');
    out += text;
    return true;
}

Value decode(const FieldDef& f, const char* p) {
    switch (f.type) {
    // Text keeps its full width, padding included.
    case 'C': return Value(std::string(p, size_t(f.length)));
    case 'N':
    case 'F': return Value(parse_number(p, size_t(f.length)));
    case 'I': return Value(int32_t(get_u32(reinterpret_cast<const uint8_t*>(p))));
    case 'L':
        switch (p[0]) {
        case 'T': case 't': case 'Y': case 'y': return Value(true);
        case 'F': case 'f': case 'N': case 'n': return Value(false);
        // A blank, '?' or any other byte is a null value, neither true nor false.
        default: return Value();
        }
    case 'D': {
        int v[3] = {0, 0, 0};
        const int widths[3] = {4, 2, 2};
        int pos = 0;
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < widths[k]; ++i, ++pos) {
                char c = p[pos];
                // One character that is not a digit, blanks included, makes the whole date empty;
                // decode never reports an error.
                if (c < '0' || c > '9') return Value(Date{});
                v[k] = v[k] * 10 + (c - '0');
            }
        }
        // Only the ranges are checked, so a day its month does not have gets through;
        // decode_checked catches that by writing the date out again.
        if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31) return Value(Date{});
        return Value(Date::from_ymd(v[0], v[1], v[2]));
    }
    case 'T': {
        // Two little-endian 32-bit numbers: the Julian day, then the milliseconds since midnight.
        // A day of 0 or less stands for an empty date-time.
        const auto* u = reinterpret_cast<const uint8_t*>(p);
        DateTime t{int32_t(get_u32(u)), int32_t(get_u32(u + 4))};
        if (t.jdn <= 0) return Value(DateTime{});
        return Value(t);
    }
    default: return Value();
    }
}

namespace {

// The bytes of a field as a reader can see them: printable ones as they are, others in hex.
std::string shown(const char* p, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

bool blank_or_nul(char c) { return c == ' ' || c == 0; }

}  // namespace

// Accepts an optional sign, digits with at most one point, and an optional exponent, with blanks
// or NULs around them. "5." and ".5" pass; "-", ".", "1e" and "1 2" do not, nor do the asterisks
// of an overflow.
bool is_number_text(const char* p, size_t n) {
    size_t b = 0, e = n;
    while (b < e && blank_or_nul(p[b])) ++b;
    while (e > b && blank_or_nul(p[e - 1])) --e;
    if (b == e) return true;  // blank: no value
    size_t i = b;
    if (p[i] == '-' || p[i] == '+') ++i;
    size_t digits = 0;
    while (i < e && p[i] >= '0' && p[i] <= '9') ++i, ++digits;
    if (i < e && p[i] == '.') {
        ++i;
        while (i < e && p[i] >= '0' && p[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < e && (p[i] == 'e' || p[i] == 'E')) {  // the float form some writers use
        ++i;
        if (i < e && (p[i] == '-' || p[i] == '+')) ++i;
        size_t exp = 0;
        while (i < e && p[i] >= '0' && p[i] <= '9') ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == e;
}

// Like decode, but bytes that decode would quietly read as 0 or as an empty date become an error
// that shows them. Numbers, dates and date-times are checked; other types pass straight to decode.
Result<Value> decode_checked(const FieldDef& f, const char* p) {
    auto bad = [&](const std::string& what) {
        return Status::error(Code::corrupt, "field " + f.name + " holds \"" + shown(p, size_t(f.length)) + "\", which is not " + what);
    };
    switch (f.type) {
    case 'N':
    case 'F':
        if (!is_number_text(p, size_t(f.length))) return bad("a number");
        break;
    case 'D': {
        // Blanks, NULs and zeros are the accepted ways to write no date. They must be sorted out
        // first, because decode returns the same empty date for them as for garbage.
        bool empty = true;
        for (int i = 0; i < 8; ++i)
            if (!blank_or_nul(p[i]) && p[i] != '0') empty = false;
        if (empty) return Value(Date{});
        Value v = decode(f, p);
        if (v.date().empty()) return bad("a date");
        int y, m, d;
        v.date().to_ymd(y, m, d);
        char again[16];
        std::snprintf(again, sizeof again, "%04d%02d%02d", y, m, d);
        if (y < 1 || std::memcmp(again, p, 8) != 0) return bad("a date");  // 20260230 is no 2 March
        return v;
    }
    case 'T': {
        const auto* u = reinterpret_cast<const uint8_t*>(p);
        const uint32_t ms = get_u32(u + 4);
        // 86,400,000 is the number of milliseconds in a day. The time is ignored when the day is
        // not positive, as decode then returns an empty date-time anyway.
        if (int32_t(get_u32(u)) > 0 && ms >= 86400000u) return bad("a date-time");
        break;
    }
    default:
        break;
    }
    return decode(f, p);
}

void blank(const FieldDef& f, char* out) {
    if (f.type == 'I' || f.type == 'T') std::memset(out, 0, size_t(f.length));
    else std::memset(out, ' ', size_t(f.length));
}

// Zero counts as empty for numbers, so a blank N field and one holding 0 are alike here.
bool is_empty(const FieldDef& f, const char* p) {
    switch (f.type) {
    case 'C':
        for (int i = 0; i < f.length; ++i)
            if (p[i] != ' ' && p[i] != 0) return false;
        return true;
    case 'N': case 'F': return parse_number(p, size_t(f.length)) == 0;
    case 'I': return get_u32(reinterpret_cast<const uint8_t*>(p)) == 0;
    case 'L': return !decode(f, p).logical();
    case 'D': return decode(f, p).date().empty();
    case 'T': return decode(f, p).datetime().empty();
    default: return true;
    }
}

// Turns number text into field bytes without going through a double, so every digit given is kept.
// Unlike format_number it never rounds: with two decimals "1.005" is refused, and so is "1.500".
// Missing decimals are not filled in either: "1.5" stays "1.5", right-aligned. Blank text gives a
// blank field.
Result<std::string> number_field_text(const FieldDef& f, const std::string& bytes, const std::string& path) {
    size_t b = 0, e = bytes.size();
    while (b < e && bytes[b] == ' ') ++b;
    while (e > b && bytes[e - 1] == ' ') --e;
    std::string t = bytes.substr(b, e - b);
    auto refuse = [&](const std::string& why) {
        return Status::error(Code::invalid, "field " + f.name + (path.empty() ? "" : " of " + path) + ": \"" +
                                                (t.size() > 40 ? t.substr(0, 40) + "..." : t) + "\" " + why);
    };
    if (t.empty()) return std::string(size_t(f.length), ' ');
    std::string sign;
    size_t i = 0;
    if (t[0] == '-' || t[0] == '+') {
        if (t[0] == '-') sign = "-";
        i = 1;
    }
    const size_t int_begin = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    std::string int_part = t.substr(int_begin, i - int_begin), dec_part;
    bool point = false;
    if (i < t.size() && t[i] == '.') {
        point = true;
        const size_t dec_begin = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        dec_part = t.substr(dec_begin, i - dec_begin);
    }
    // Anything left after the number, such as a second point, an exponent or an inner space, is
    // refused, and so is a sign or point without digits.
    if (i != t.size() || int_part.size() + dec_part.size() == 0) return refuse("is not a number");
    if (dec_part.size() > size_t(f.decimals)) return refuse("has more decimals than the field's " + std::to_string(f.decimals));
    // Leading zeros carry no value: 000012 is 12, as a number written anew would be.
    const size_t nz = int_part.find_first_not_of('0');
    // An integer part of zeros only keeps one of them, while a missing one stays missing: "00.5"
    // becomes "0.5" and ".5" stays ".5".
    int_part = nz == std::string::npos ? (int_part.empty() ? "" : "0") : int_part.substr(nz);
    if (int_part.empty() && dec_part.empty()) int_part = "0";
    std::string out = sign + int_part;
    if (point && !dec_part.empty()) out += "." + dec_part;
    if (out.size() > size_t(f.length)) return refuse("does not fit the field's " + std::to_string(f.length) + " characters");
    return std::string(size_t(f.length) - out.size(), ' ') + out;
}

Status encode(const FieldDef& f, const Value& v, char* out, const std::string& path) {
    auto refuse = [&](const std::string& why) {
        return Status::error(Code::invalid, "field " + describe(f) + (path.empty() ? "" : " of " + path) + ": " + why);
    };
    if (v.is_null()) {
        blank(f, out);
        return Status::ok();
    }
    switch (f.type) {
    case 'C': {
        if (!v.is_text()) return refuse("needs text");
        const std::string& s = std::get<std::string>(v.storage());
        // Only spaces beyond the field's width may go: "AB" with three spaces after it fits C(3),
        // while "ABCD" is refused rather than cut.
        size_t used = s.size();
        while (used > size_t(f.length) && (s[used - 1] == ' ')) --used;
        if (used > size_t(f.length)) return refuse("text of " + std::to_string(used) + " characters is too long");
        std::memcpy(out, s.data(), used);
        std::memset(out + used, ' ', size_t(f.length) - used);
        return Status::ok();
    }
    case 'N':
    case 'F': {
        if (!v.is_number()) return refuse("needs a number");
        std::string text;
        if (!format_number(v.number(), f.length, f.decimals, text)) return refuse("the value does not fit");
        // format_number has padded the text to f.length, so this copy covers the whole field.
        std::memcpy(out, text.data(), text.size());
        return Status::ok();
    }
    case 'I': {
        if (!v.is_number()) return refuse("needs a number");
        if (std::holds_alternative<double>(v.storage())) {
            double d = std::round(v.number());
            // The limits apply after rounding, so 2147483647.4 passes and 2147483647.5 does not.
            // Written as a negated range so that NaN, which fails every comparison, is refused
            // too.
            if (!(d >= -2147483648.0 && d <= 2147483647.0)) return refuse("the value does not fit");
        }
        put_u32(reinterpret_cast<uint8_t*>(out), uint32_t(v.integer()));
        return Status::ok();
    }
    case 'L':
        if (!v.is_logical()) return refuse("needs a logical value");
        out[0] = v.logical() ? 'T' : 'F';
        return Status::ok();
    case 'D': {
        if (!v.is_date() && !v.is_datetime()) return refuse("needs a date");
        Date d = v.date();
        if (d.empty()) {
            blank(f, out);
            return Status::ok();
        }
        int y, m, dd;
        d.to_ymd(y, m, dd);
        // "%04d" gives four digits only within these years; a longer or negative one would shift
        // month and day within the 8 bytes.
        if (y < 1 || y > 9999) return refuse("the year is out of range");
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, dd);
        std::memcpy(out, buf, 8);
        return Status::ok();
    }
    case 'T': {
        if (!v.is_date() && !v.is_datetime()) return refuse("needs a date-time");
        DateTime t = v.datetime();
        if (t.empty()) {
            blank(f, out);
            return Status::ok();
        }
        // The same limit as in decode_checked, so that a date-time written here passes when it is
        // read back.
        if (t.ms < 0 || t.ms >= 86400000) return refuse("the time of day is out of range");
        put_u32(reinterpret_cast<uint8_t*>(out), uint32_t(t.jdn));
        put_u32(reinterpret_cast<uint8_t*>(out) + 4, uint32_t(t.ms));
        return Status::ok();
    }
    default: return refuse("type not supported");
    }
}

}  // namespace engine::dbf
