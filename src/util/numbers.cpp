#include "util/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace util {

namespace {

constexpr int kSignificant = 15;

// The 15 significant decimal digits of |value| and the power of ten of the first one:
// |value| = 0.d1d2...d15 x 10^(exp10 + 1).
struct Decimal {
    char digits[kSignificant];
    int exp10 = 0;
};

Decimal to_decimal(double magnitude) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                             kSignificant - 1);
    // buf holds "d.dddddddddddddde+XX"
    Decimal d;
    d.digits[0] = buf[0];
    for (int i = 1; i < kSignificant; ++i) d.digits[i] = buf[i + 1];
    const char* e = buf + kSignificant + 1;  // at 'e'
    std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, d.exp10);
    return d;
}

}  // namespace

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
        return 0.0;
    } else {
        text.assign(d.digits, static_cast<size_t>(keep));
        if (d.digits[keep] >= '5') {
            // Away from zero: carry through the kept digits; all nines grow by one digit.
            int i = keep - 1;
            for (; i >= 0 && text[i] == '9'; --i) text[i] = '0';
            if (i >= 0) {
                ++text[i];
            } else {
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
    if (result == 0) return 0.0;
    return negative ? -result : result;
}

std::string fmt_trim(double value, int decimals) {
    if (!std::isfinite(value)) return "*";
    if (decimals < 0) decimals = 0;
    const double r = round_to(value, decimals);
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, decimals);
    return std::string(buf, res.ptr);
}

std::string fmt(double value, int width, int decimals) {
    if (width <= 0) return {};
    if (!std::isfinite(value)) return std::string(static_cast<size_t>(width), '*');
    for (int d = decimals < 0 ? 0 : decimals; d >= 0; --d) {
        const std::string text = fmt_trim(value, d);
        if (text.size() <= static_cast<size_t>(width))
            return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
    }
    return std::string(static_cast<size_t>(width), '*');
}

std::string fmt_or_blank(double value, int width, int decimals) {
    if (value == 0) return std::string(static_cast<size_t>(width > 0 ? width : 0), ' ');
    return fmt(value, width, decimals);
}

std::string fmt_pair_or_blank(double a, double b, int width, int decimals) {
    return fmt_or_blank(a, width, decimals) + "/" + fmt_or_blank(b, width, decimals);
}

}  // namespace util
