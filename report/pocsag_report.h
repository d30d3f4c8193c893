#pragma once

#include <string>

#include "messages/pocsag_message.h"
#include "report/json_line.h"
#include "report/multimon_format.h"

namespace quorvel::report {

// One line for people per POCSAG call, without the line break: time, bit rate, RIC with
// sub-address, message type and the text between quotes (escaped to stay on one line),
// then the polarity when inverted, the bits corrected and whether the call broke off.
std::string DescribePocsagMessage(const messages::PocsagMessage& message);

// One JSON object per POCSAG call, with the number of bits corrected in each codeword (the
// address codeword first).
JsonObject PocsagMessageJson(const messages::PocsagMessage& message);

// The line multimon-ng 1.2.0 prints for a call, with its line break: "POCSAG512: Address:
// " and the RIC in 7 places, "  Function: " and 0 to 3, then "  Numeric: " or "  Alpha:   "
// and every whole character of the message codewords as it shows them, the fill included
// (a tone-only call ends after the function, with a space). Digits: its table, with . for
// the spare value and ] [ for the last two signs. Characters: control characters and DEL by
// their ASCII names in angle brackets, the others in `charset`. A call that broke off or is
// in doubt gives "Quorvel: " and the text report instead, which parsers of those lines skip.
std::string PocsagMultimonLine(const messages::PocsagMessage& message, MultimonCharset charset);

}  // namespace quorvel::report
