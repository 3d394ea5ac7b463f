/*
 * Rounds numbers by their decimal digits, formats them to fixed widths, and offers blank trimming,
 * padding, Windows-1251 case mapping and text replacement. The formatting functions build on each
 * other: fmt_or_blank calls fmt, which calls fmt_trim, which rounds through round_to. Rounding on
 * the decimal digits keeps halves going away from zero even where the binary value lies slightly
 * below the half.
 */
#include "calc/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace calc {

namespace {

// A double carries 15 decimal digits reliably; cutting there drops the binary tail, so 1.005 is
// seen as exactly 1.00500000000000.
constexpr int kSignificant = 15;

// The 15 significant decimal digits of |value| and the power of ten of the first one:
// |value| = 0.d1d2...d15 x 10^(exp10 + 1).
struct Decimal {
    char digits[kSignificant];
    int exp10 = 0;
};

// Expects a finite value that is not negative: a minus sign would shift every index into the
// buffer.
Decimal to_decimal(double magnitude) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                             kSignificant - 1);
    // buf holds "d.dddddddddddddde+XX"
    Decimal d;
    d.digits[0] = buf[0];
    for (int i = 1; i < kSignificant; ++i) d.digits[i] = buf[i + 1];
    const char* e = buf + kSignificant + 1;  // at 'e'
    // from_chars accepts a minus sign but no plus sign, so a plus has to be skipped.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, d.exp10);
    return d;
}

}  // namespace

// Rounds half away from zero. 1234.565 to 2 decimals has exp10 3, so 6 digits stay; the seventh is
// 5, "123456" becomes "123457", and the exponent 3 - 6 + 1 = -2 gives 1234.57. Infinities and NaN
// come back unchanged, and a negative `decimals` counts as 0.
double round_to(double value, int decimals) {
    if (!std::isfinite(value) || value == 0) return std::isfinite(value) ? 0.0 : value;
    if (decimals < 0) decimals = 0;
    const bool negative = value < 0;
    Decimal d = to_decimal(std::fabs(value));

    // Digits that stay: those before the point (exp10 + 1) and `decimals` after it.
    const int keep = d.exp10 + 1 + decimals;
    std::string text;
    if (keep >= kSignificant) {
        text.assign(d.digits, kSignificant);
    } else if (keep < 0) {
        // The value is below a tenth of the last place kept, so it cannot round up: 0.0006 to 2
        // decimals has keep -1.
        return 0.0;
    } else {
        // With keep 0 the text is empty and the first digit alone decides: 0.006 to 2 decimals
        // becomes "1" with exponent -2, thus 0.01, while 0.004 stays empty and gives 0.
        text.assign(d.digits, static_cast<size_t>(keep));
        if (d.digits[keep] >= '5') {
            // Away from zero: carry through the kept digits; all nines grow by one digit.
            int i = keep - 1;
            for (; i >= 0 && text[i] == '9'; --i) text[i] = '0';
            if (i >= 0) {
                ++text[i];
            } else {
                // 9.996 to 2 decimals: "999" turns into "000", then "1000" with exp10 1, which
                // reads back as 10.00.
                text.insert(text.begin(), '1');
                ++d.exp10;
            }
        }
        if (text.empty()) return 0.0;
    }
    // text is the digit string of the result; its first digit stands at 10^exp10.
    const int exponent = d.exp10 - static_cast<int>(text.size()) + 1;
    text += 'e';
    text += std::to_string(exponent);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    // Returns a plain zero, so a tiny negative value does not print with a minus sign.
    if (result == 0) return 0.0;
    return negative ? -result : result;
}

std::string fmt_trim(double value, int decimals) {
    if (!std::isfinite(value)) return "*";
    if (decimals < 0) decimals = 0;
    // Rounded first, because to_chars alone would round the binary value and could print 1.005 as
    // 1.00.
    const double r = round_to(value, decimals);
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, decimals);
    return std::string(buf, res.ptr);
}

std::string fmt(double value, int width, int decimals) {
    if (width <= 0) return {};
    if (!std::isfinite(value)) return std::string(static_cast<size_t>(width), '*');
    // Gives up decimals one at a time until the text fits: 12345.678 at width 7 with 3 decimals
    // becomes "12345.7". Asterisks appear only when the whole number itself is too wide.
    for (int d = decimals < 0 ? 0 : decimals; d >= 0; --d) {
        const std::string text = fmt_trim(value, d);
        if (text.size() <= static_cast<size_t>(width))
            return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
    }
    return std::string(static_cast<size_t>(width), '*');
}

std::string fmt_or_blank(double value, int width, int decimals) {
    // Tests the value before rounding, so 0.0004 with 3 decimals still prints as 0.000 and not as
    // blanks.
    if (value == 0) return std::string(static_cast<size_t>(width > 0 ? width : 0), ' ');
    return fmt(value, width, decimals);
}

std::string fmt_pair_or_blank(double a, double b, int width, int decimals) {
    return fmt_or_blank(a, width, decimals) + "/" + fmt_or_blank(b, width, decimals);
}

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

std::string pad_right(std::string_view text, size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string pad_left(std::string_view text, size_t width) {
    // A text that is too long keeps its beginning, as in pad_right.
    if (text.size() >= width) return std::string(text.substr(0, width));
    return std::string(width - text.size(), ' ') + std::string(text);
}

// Windows-1251: Latin as ASCII; Cyrillic capitals 0xC0-0xDF with small letters 0x20 above;
// YO 0xA8/0xB8; the Ukrainian and Belarusian letters in pairs below 0xC0.
namespace {

// Letters outside the two regular ranges have no common offset, hence the table; each pair here
// must match its reverse in lower_1251.
unsigned char upper_1251(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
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
    // The cast to unsigned char comes first because a plain char may be signed, and the range
    // tests would then miss the bytes above 0x7F.
    for (char& c : out) c = static_cast<char>(upper_1251(static_cast<unsigned char>(c)));
    return out;
}

std::string to_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(lower_1251(static_cast<unsigned char>(c)));
    return out;
}

bool begins_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    // An empty pattern would be found at the same position for ever.
    if (from.empty()) return std::string(text);
    std::string out;
    size_t pos = 0;
    for (;;) {
        // The search runs over the source and not the output, so a replacement that contains
        // `from` is not replaced again.
        size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace calc
