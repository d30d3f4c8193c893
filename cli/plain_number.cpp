#include "cli/plain_number.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace quorvel::cli {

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
            const bool plain =
                whole ? AllDigits(value, value.rfind('-', 0) == 0 ? 1 : 0, value.size())
                      : IsPlainDecimal(value);
            if (!plain) {
                return "\"" + value + "\" is not a plain " + (whole ? "whole number" : "number");
            }
            double number = 0.0;
            if (!ReadPlainDecimal(value, number) || number < lowest || number > highest) {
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

bool ReadPlainDecimal(const std::string& text, double& value) {
    if (!IsPlainDecimal(text)) return false;
    errno = 0;
    value = std::strtod(text.c_str(), nullptr);
    // Too large for a double, or so small that it underflows: no value the options take.
    return errno != ERANGE && std::isfinite(value);
}

std::size_t DecimalPlaces(const std::string& text) {
    const std::size_t point = text.find('.');
    return point == std::string::npos ? 0 : text.size() - point - 1;
}

CLI::Validator PlainDecimalIn(double lowest, double highest) {
    return Checked(lowest, highest, false);
}

CLI::Validator PlainWholeNumberIn(double lowest, double highest) {
    return Checked(lowest, highest, true);
}

}  // namespace quorvel::cli
