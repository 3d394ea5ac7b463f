/*
 * Converts text between Windows-1251 and UTF-8 in both directions. Decoding takes each byte to its
 * code point and writes that as UTF-8. Encoding reads one UTF-8 character at a time and looks it
 * up in a reverse map built from the same decoding function, so the two directions cannot
 * disagree. One loop serves both the strict encoder, which stops at the first problem with an
 * error and no bytes, and the lenient one, which puts "?" and goes on.
 */
#include "data/cp1251.h"

#include <array>
#include <cstdio>
#include <unordered_map>

namespace data {

namespace {

constexpr char32_t kUnassigned = 0xFFFD;

// Code points of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr std::array<char32_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    kUnassigned, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
};

// Built on the first call and shared afterwards. The unassigned byte is left out, so U+FFFD has no
// way back to 0x98 and is treated like any character the code page lacks.
const std::unordered_map<char32_t, unsigned char>& reverse_table() {
    static const auto table = [] {
        std::unordered_map<char32_t, unsigned char> t;
        for (int b = 0x80; b <= 0xFF; ++b) {
            char32_t cp = cp1251_code_point(static_cast<unsigned char>(b));
            if (cp != kUnassigned) t.emplace(cp, static_cast<unsigned char>(b));
        }
        return t;
    }();
    return table;
}

// The length follows from the size of the code point. U+0410, for example, takes two bytes: 0xC0 |
// 0x10 = 0xD0, then 0x80 | 0x10 = 0x90.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string describe(char32_t cp, std::string_view as_written) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return std::string("the character \"") + std::string(as_written) + "\" (" + buf +
           ") cannot be written in Windows-1251";
}

}  // namespace

char32_t cp1251_code_point(unsigned char byte) {
    if (byte < 0x80) return byte;
    // The letters run in one block: 0xE0 gives 0x0410 + 0x20 = U+0430, and 0xFF gives U+044F.
    if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
    return kHigh[byte - 0x80];
}

std::string cp1251_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) append_utf8(out, cp1251_code_point(static_cast<unsigned char>(c)));
    return out;
}

namespace {

// With `lenient`, what the code page cannot hold shows as "?" instead of refusing the text.
Cp1251Text convert(std::string_view utf8, bool lenient) {
    Cp1251Text result;
    result.bytes.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            result.bytes += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Number of bytes that follow the lead byte. Stray continuation bytes and 0xC0 and 0xC1,
        // which could only start overlong forms, give -1.
        int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
        // Needed because 0xF5 and above also pass the test for 0xE0 and would count as three-byte
        // leads.
        if (lead >= 0xF5) extra = -1;
        char32_t cp = extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        // The last byte of the character must lie within the text, so a cut-off end is invalid and
        // is not read past.
        bool valid = extra > 0 && i + static_cast<size_t>(extra) < utf8.size();
        for (int k = 1; valid && k <= extra; ++k) {
            unsigned char cont = static_cast<unsigned char>(utf8[i + k]);
            if ((cont & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (cont & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (valid && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                      (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (!valid && lenient) {
            result.bytes += '?';
            ++i;
            continue;
        }
        if (!valid) {
            result.error = "the text is not valid UTF-8 (byte " + std::to_string(i + 1) + ")";
            result.bytes.clear();
            return result;
        }
        auto it = reverse_table().find(cp);
        if (it == reverse_table().end() && lenient) {
            result.bytes += '?';
            // A well-formed character is skipped whole and gives a single "?", however many bytes
            // it has.
            i += extra + 1;
            continue;
        }
        if (it == reverse_table().end()) {
            result.error = describe(cp, utf8.substr(i, extra + 1));
            result.bytes.clear();
            return result;
        }
        result.bytes += static_cast<char>(it->second);
        i += extra + 1;
    }
    return result;
}

}  // namespace

Cp1251Text utf8_to_cp1251(std::string_view utf8) { return convert(utf8, false); }

std::string from_native(std::string_view native) { return convert(native, true).bytes; }

}  // namespace data
