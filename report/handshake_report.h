#pragma once

#include <string>

#include "receive/fms/fms_handshakes.h"
#include "report/json_line.h"

namespace quorvel::report {

// A handshake as one line for people, without the line break, at the time it was resolved
// (its acknowledgement, or the end of its window): the telegram, when it was received, whether and
// when it was acknowledged and after how long, and the repeats seen before it with their intervals.
std::string DescribeFmsHandshake(const receive::fms::FmsHandshake& handshake,
                                 double ackWindowSeconds);

// The same as one JSON object.
JsonObject FmsHandshakeJson(const receive::fms::FmsHandshake& handshake, double ackWindowSeconds);

// What a repeat adds to its message's text line ("  repeat 2"), empty for a first sending.
std::string DescribeRepeat(int repeat);

}  // namespace quorvel::report
