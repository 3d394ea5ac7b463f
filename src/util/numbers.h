#pragma once
// Numbers as the estimate shows and stores them: money is rounded half away from zero on
// the decimal value the user sees, and every figure shown as text has a fixed width and
// number of decimals, right-aligned ("w.d").
//
// Decimal value: a double such as 2.675 is really 2.67499999999999982236431605997495353221893310546875.
// Rounding that binary value gives 2.67, which no user would accept. So a value is first
// taken to 15 significant digits (what a double holds reliably, and what every figure of an
// estimate needs) and the rounding is done on those decimal digits: 2.675 gives 2.68,
// -2.675 gives -2.68, 1.005 gives 1.01, and 0.1 + 0.2 gives 0.3.
//
// Too wide: a figure that does not fit its width with its decimals is shown with fewer
// decimals, each time rounded again from the value itself (150000.00 as 8.2 shows
// "150000.0", as 7.2 " 150000"); when even its whole part does not fit, it shows asterisks
// across the whole width ("*****" for 100000 as 5.0). So a figure on the screen or a
// printout is always the true value to the precision shown, never cut short: a row of
// asterisks costs a look, a cut figure costs money. Not-a-number and infinities show as
// asterisks too.

#include <string>

namespace util {

// `value` rounded half away from zero to `decimals` decimals (0..15) on its decimal value.
// A result of zero is always +0.
double round_to(double value, int decimals);

// "w.d": the rounded value with `decimals` decimals (none and no point for 0), right-aligned
// in `width` characters; fewer decimals, then asterisks, when it does not fit (above).
// A value that rounds to zero shows without a sign ("0.00", never "-0.00").
std::string fmt(double value, int width, int decimals);

// The rounded value with `decimals` decimals and no leading blanks, never too wide.
std::string fmt_trim(double value, int decimals);

// "w.d", but blank (width blanks) when the value is exactly 0: the halves of an "x/y" pair
// on the printout are each left blank when their value is 0.
std::string fmt_or_blank(double value, int width, int decimals);

// Two "w.d" texts joined by "/", each blank when its value is 0.
std::string fmt_pair_or_blank(double a, double b, int width, int decimals);

}  // namespace util
