#pragma once

#include <functional>
#include <string>

#include "receive/fms/fms_handshakes.h"
#include "report/decode_format.h"
#include "report/json_line.h"

namespace quorvel::report {

// How the moments of a handshake (seconds from the start of its stream) are written: as
// those seconds when a member is empty ("0.857 s", 0.857), or as a monitor gives its times.
struct HandshakeTimes {
    std::function<std::string(double)> text;
    std::function<JsonObject(double)> json;
};

// A handshake as one line for people, without the line break, at the time it was resolved
// (its acknowledgement, or the end of its window): the telegram, when it was received, whether and
// when it was acknowledged and after how long, and the repeats seen before it with their intervals.
std::string DescribeFmsHandshake(const receive::fms::FmsHandshake& handshake,
                                 double ackWindowSeconds, const HandshakeTimes& times = {});

// The same as one JSON object.
JsonObject FmsHandshakeJson(const receive::fms::FmsHandshake& handshake, double ackWindowSeconds,
                            const HandshakeTimes& times = {});

// What a repeat adds to its message's text line ("  repeat 2"), empty for a first sending.
std::string DescribeRepeat(int repeat);

// A message's `lines` in `format` with its repeat's count on them: before the closing brace
// of its JSON object, at the end of its text line; the field decoder's lines have no room
// for it. Unchanged for a first sending.
std::string WithRepeat(DecodeFormat format, std::string lines, int repeat);

}  // namespace quorvel::report
