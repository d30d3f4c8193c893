#pragma once

#include <CLI/CLI.hpp>

// Validators for option values written as plain decimal numbers ("-2.5", "12"), with the
// range checked; anything else (hex, exponents, "inf", "nan", blanks) is refused, naming the
// value. CLI11 adds the option's name to the message.
CLI::Validator PlainDecimalIn(double lowest, double highest);
CLI::Validator PlainWholeNumberIn(double lowest, double highest);

// True when `text` is a plain decimal number: an optional minus, digits, and optionally a
// point followed by digits.
bool IsPlainDecimal(const std::string& text);

// "LOWEST to HIGHEST", as the messages and the help show a range.
std::string RangeText(double lowest, double highest);
