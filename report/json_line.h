#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace quorvel::report {

// A JSON object whose members keep the order they were added in, as decode has always
// printed them.
using JsonObject = nlohmann::ordered_json;

// `value` to `decimals` places: the double that the decimal text of so many places reads back
// as, so that a figure shows no more digits than it was measured to.
double Rounded(double value, int decimals);

// An uncertainty to `decimals` places, rounded up: the interval stated is never narrower than
// the one worked out (and never zero).
double RoundedUp(double uncertainty, int decimals);

// `object` as one line with its line break: UTF-8 left as it is, control characters escaped,
// bytes that are not UTF-8 replaced by U+FFFD.
std::string JsonLine(const JsonObject& object);

}  // namespace quorvel::report
