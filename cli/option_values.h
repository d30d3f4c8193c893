#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>

#include "base/result.h"

namespace quorvel::cli {

// The command line takes a value only as it can be sent as typed; anything else is a usage
// error that names the option and the value. (The panel's fields stay as lenient as ever:
// these checks are the command line's own.)

// `text` quoted for an error line, cut to a readable length with an ellipsis.
std::string QuoteInput(const std::string& text);

// A hex number of 1 to `maxDigits` digits (or none, when `emptyAllowed`), left-padded with
// zeros to `maxDigits`: "--vehicle 123" is vehicle 0123.
Result<std::string> ToHexNumberField(const std::string& value, std::size_t maxDigits,
                                     bool emptyAllowed, const char* what);

// 0 to `maxDigits` decimal digits, as typed; `otherForm` names a form the caller accepts
// besides, for the message.
Result<std::string> ToDecimalDigitsField(const std::string& value, std::size_t maxDigits,
                                         const char* what, const char* otherForm);

// UTF-8 text as the panel's field holds it: code page 1252, at most `limit` characters.
Result<std::string> ToFieldText(const std::string& utf8, std::size_t limit, const char* what);

// Stores a converted value in `field`, or hands on why it could not be converted.
Result<void> StoreField(Result<std::string> converted, std::string& field);

// A number option takes plain decimal digits only (no sign, exponent or fraction).
CLI::Validator PlainWholeNumber();

// "-o=FILE" names the file FILE, as "--output=FILE" does; CLI11 would take "=FILE".
std::vector<std::string> SplitShortOptionValues(std::vector<std::string> args);

}  // namespace quorvel::cli
