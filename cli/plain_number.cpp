/*
 * Checks numbers typed as option values in two steps, first the form and then the range. Both
 * public validators come from Checked, which differs between them only in the test of the form.
 * IsPlainDecimal and RangeText also serve callers directly.
 */
#include "plain_number.h"

#include <cctype>
#include <iomanip>
#include <sstream>

namespace {

bool AllDigits(const std::string& text, std::size_t from, std::size_t to) {
    // An empty stretch is no number; this is what refuses "-", "5." and ".5".
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

CLI::Validator Checked(double lowest, double highest, bool whole) {
    const std::string range = RangeText(lowest, highest);
    return CLI::Validator(
        [=](std::string& value) -> std::string {
            // rfind with position 0 looks only at the start of the text, so it finds just a
            // leading minus.
            const bool plain =
                whole ? AllDigits(value, value.rfind('-', 0) == 0 ? 1 : 0, value.size())
                      : IsPlainDecimal(value);
            if (!plain) {
                return "\"" + value + "\" is not a plain " + (whole ? "whole number" : "number");
            }
            // The form must be checked before this, because std::stod also reads exponents, hex
            // and "inf" and ignores trailing text.
            const double number = std::stod(value);
            if (number < lowest || number > highest) {
                return "\"" + value + "\" is outside " + range;
            }
            return {};
        },
        std::string());
}

}  // namespace

std::string RangeText(double lowest, double highest) {
    std::ostringstream text;
    // The default of six digits would turn 1234567 into 1.23457e+06.
    text << std::setprecision(10) << lowest << " to " << highest;
    return text.str();
}

bool IsPlainDecimal(const std::string& text) {
    const std::size_t start = text.rfind('-', 0) == 0 ? 1 : 0;
    const std::size_t point = text.find('.', start);
    if (point == std::string::npos) return AllDigits(text, start, text.size());
    // For "-2.5" start is 1 and point is 2, so "2" and "5" are tested. A second point fails as a
    // non-digit in the last part.
    return AllDigits(text, start, point) && AllDigits(text, point + 1, text.size());
}

CLI::Validator PlainDecimalIn(double lowest, double highest) {
    return Checked(lowest, highest, false);
}

CLI::Validator PlainWholeNumberIn(double lowest, double highest) {
    return Checked(lowest, highest, true);
}
