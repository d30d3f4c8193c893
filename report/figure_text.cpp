/*
 * Writes counts and fixed-point figures as text; the other figure functions go through
 * FixedFigure, which takes the minus off a zero.
 */
#include "report/figure_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "report/json_line.h"

namespace quorvel::report {

std::string Counted(long long count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string FixedFigure(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    // With "%.1f", -0.04 prints as "-0.0", only zeros and a point after the minus; with "%.2f" it
    // stays "-0.04".
    if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1)) {
        // -0.04 shown to one place is zero, which has no sign of its own.
        if (std::strchr(format, '+')) {
            text[0] = '+';
        } else {
            // The full length covers the remaining characters and the terminator.
            std::memmove(text, text + 1, std::strlen(text));
        }
    }
    return text;
}

std::string FixedPlaces(double value, int decimals) {
    return FixedFigure(("%." + std::to_string(decimals) + "f").c_str(), value);
}

std::string WithUncertainty(const char* format, double value, double uncertainty) {
    const char* point = std::strchr(format, '.');
    // atoi stops at the 'f': "%+.2f" gives 2. With "%.1f" an uncertainty of 1.12 is stated as 1.2.
    const int decimals = point ? std::atoi(point + 1) : 0;
    return FixedFigure(format, value) + " ± " +
           FixedPlaces(RoundedUp(uncertainty, decimals), decimals);
}

}  // namespace quorvel::report
