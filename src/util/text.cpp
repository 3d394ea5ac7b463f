/*
 * Byte-wise string helpers that leave their input alone and return new strings. The trimming
 * functions strip the space character, so tabs and line ends stay; one variant strips NULs too.
 * Case change of code page text goes byte by byte through two functions that have to stay exact
 * mirrors of each other, while the ASCII pair touches unaccented Latin letters alone and carries
 * the name comparison.
 */
#include "util/text.h"

namespace util {

std::string ltrim(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return std::string(text.substr(i));
}

std::string rtrim(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return std::string(text.substr(0, n));
}

std::string trim(std::string_view text) { return ltrim(rtrim(text)); }

// Blanks and NULs go in any mix, so "AB", NUL, blank, NUL gives "AB"; a NUL with text after it
// stays.
std::string rtrim_padding(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
    return std::string(text.substr(0, n));
}

// Empty text also yields npos and so counts as blank; a tab or a NUL does not.
bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string pad_right(std::string_view text, size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string pad_left(std::string_view text, size_t width) {
    // Too long a text keeps its left end, "12345" at width 3 giving "123". The test also keeps the
    // unsigned subtraction below from wrapping.
    if (text.size() >= width) return std::string(text.substr(0, width));
    return std::string(width - text.size(), ' ') + std::string(text);
}

// Windows-1251: Latin as ASCII; Cyrillic capitals 0xC0-0xDF with small letters 0x20 above;
// YO 0xA8/0xB8; the Ukrainian and Belarusian letters in pairs below 0xC0.
namespace {

unsigned char upper_1251(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    // The small letters run to the end of the byte range, so no upper bound is needed: 0xFF
    // becomes 0xDF.
    if (c >= 0xE0) return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0xB8: return 0xA8;  // yo
    case 0xBA: return 0xAA;  // ukrainian ie
    case 0xBF: return 0xAF;  // yi
    case 0xB3: return 0xB2;  // byelorussian-ukrainian i
    case 0xB4: return 0xA5;  // ghe with upturn
    case 0xA2: return 0xA1;  // short u
    case 0x90: return 0x80;  // dje
    case 0x83: return 0x81;  // gje
    case 0x9A: return 0x8A;  // lje
    case 0x9C: return 0x8C;  // nje
    case 0x9D: return 0x8D;  // kje
    case 0x9E: return 0x8E;  // tshe
    case 0x9F: return 0x8F;  // dzhe
    case 0xBC: return 0xA3;  // je
    case 0xBE: return 0xBD;  // dze
    default: return c;
    }
}

unsigned char lower_1251(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDF) return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0xA8: return 0xB8;
    case 0xAA: return 0xBA;
    case 0xAF: return 0xBF;
    case 0xB2: return 0xB3;
    case 0xA5: return 0xB4;
    case 0xA1: return 0xA2;
    case 0x80: return 0x90;
    case 0x81: return 0x83;
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8D: return 0x9D;
    case 0x8E: return 0x9E;
    case 0x8F: return 0x9F;
    case 0xA3: return 0xBC;
    case 0xBD: return 0xBE;
    default: return c;
    }
}

}  // namespace

std::string to_upper(std::string_view text) {
    std::string out(text);
    // Plain char may be signed; without the inner cast a Cyrillic byte could not be compared as a
    // value from 0x80 up.
    for (char& c : out) c = static_cast<char>(upper_1251(static_cast<unsigned char>(c)));
    return out;
}

std::string to_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(lower_1251(static_cast<unsigned char>(c)));
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool same_name(std::string_view a, std::string_view b) { return ascii_upper(a) == ascii_upper(b); }

bool begins_with(std::string_view text, std::string_view prefix) {
    // substr cuts at the end of the text, so a text shorter than the prefix compares unequal, and
    // an empty prefix fits any text.
    return text.substr(0, prefix.size()) == prefix;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    // An empty pattern is found at every position without moving pos on, so the loop would not
    // end.
    if (from.empty()) return std::string(text);
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: "a" to "aa" turns "aba" into "aabaa".
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace util
