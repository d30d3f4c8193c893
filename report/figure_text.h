#pragma once

#include <string>

namespace quorvel::report {

// How the reports write their figures: counts with the word in the number it needs, and
// fixed-point figures that never show a negative zero.

// "1 bit", "3 bits".
std::string Counted(long long count, const char* singular, const char* plural);

// `value` through the printf `format` of one floating-point figure ("%.1f", "%+.2f"); a
// figure that rounds to zero is shown without its minus: "0.0", "+0.00".
std::string FixedFigure(const char* format, double value);

// `value` to `decimals` places, as FixedFigure writes it.
std::string FixedPlaces(double value, int decimals);

// "1799.6 ± 1.2": `value` through `format` (with a precision, "%.1f") and its expanded
// uncertainty to as many places, rounded up.
std::string WithUncertainty(const char* format, double value, double uncertainty);

}  // namespace quorvel::report
