#pragma once

#include <CLI/CLI.hpp>

namespace quorvel::cli {

// Validators for option values written as plain decimal numbers ("-2.5", "12"), with the
// range checked; anything else (hex, exponents, "inf", "nan", blanks) is refused, naming the
// value. CLI11 adds the option's name to the message.
CLI::Validator PlainDecimalIn(double lowest, double highest);
CLI::Validator PlainWholeNumberIn(double lowest, double highest);

// True when `text` is a plain decimal number: an optional minus, digits, and optionally a
// point followed by digits.
bool IsPlainDecimal(const std::string& text);

// Reads a plain decimal number; false when it is none, or when no double holds it (a value
// of hundreds of digits, or one that underflows). Never throws.
bool ReadPlainDecimal(const std::string& text, double& value);

// The digits after the point of a plain decimal number: 0 for "12", 2 for "-0.25".
std::size_t DecimalPlaces(const std::string& text);

// "LOWEST to HIGHEST", as the messages and the help show a range.
std::string RangeText(double lowest, double highest);

}  // namespace quorvel::cli
