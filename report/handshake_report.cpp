/*
 * Writes an FMS handshake as a text line or a JSON object, and puts repeat counts on message lines
 * that are already formatted. Both handshake forms read the telegram's nibbles as hex digits and
 * the list of attempt times, whose last entry is the sending reported as received. That list must
 * hold at least one entry, since back() is undefined on an empty vector. Moments go through
 * TimeText or TimeJson, so a caller can replace their form; intervals and delays stay plain
 * figures.
 */
#include "report/handshake_report.h"

#include <cmath>
#include <cstdio>

#include "report/fms_names.h"

namespace quorvel::report {

namespace {

std::string Format(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Seconds(double seconds) { return Format("%.3f", seconds); }

// Rounds to the nearest whole millisecond: 0.1236 s gives 124.
long Milliseconds(double seconds) { return std::lround(1000.0 * seconds); }

// One digit per nibble, so nibbles 4 and 10 give "4A". `first + count` must stay within the frame;
// the mask keeps the index within the sixteen digits.
std::string Hex(const telegram::FrameNibbles& frame, std::size_t first, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = first; i < first + count; ++i) text += kDigits[frame[i] & 0xF];
    return text;
}

double RoundedSeconds(double seconds) { return Rounded(seconds, 3); }

std::string TimeText(const HandshakeTimes& times, double seconds) {
    // An empty std::function tests false and gives the default. The unit belongs to that default
    // alone: a caller's own text must bring whatever unit it needs.
    return times.text ? times.text(seconds) : Seconds(seconds) + " s";
}

JsonObject TimeJson(const HandshakeTimes& times, double seconds) {
    return times.json ? times.json(seconds) : JsonObject(RoundedSeconds(seconds));
}

}  // namespace

std::string DescribeRepeat(int repeat) {
    return repeat > 0 ? "  repeat " + std::to_string(repeat) : "";
}

std::string WithRepeat(DecodeFormat format, std::string lines, int repeat) {
    // Empty lines must leave here: parsing them as JSON would throw, and `lines.size() - 1` would
    // wrap around.
    if (repeat == 0 || lines.empty()) return lines;
    switch (format) {
        case DecodeFormat::kJson: {
            // Parsing keeps the order of the members, so "repeat" is appended as the last one.
            // `lines` must hold exactly one JSON value here.
            JsonObject json = JsonObject::parse(lines);
            json["repeat"] = repeat;
            return JsonLine(json);
        }
        // Inserts before the final line break, which the text must have: "text\n" becomes "text
        // repeat 2\n".
        case DecodeFormat::kText: lines.insert(lines.size() - 1, DescribeRepeat(repeat)); break;
        case DecodeFormat::kMultimon: break;
    }
    return lines;
}

std::string DescribeFmsHandshake(const receive::fms::FmsHandshake& handshake,
                                 double ackWindowSeconds, const HandshakeTimes& times) {
    const telegram::FrameNibbles& frame = handshake.telegram;
    // The nibble positions used here are the same as in FmsHandshakeJson, and the two must change
    // together. The direction also chooses the status name.
    std::string line = TimeText(times, handshake.resolvedSeconds) + "  FMS handshake  status " +
                       Hex(frame, 8, 1) + " (" +
                       std::string(StatusName(frame[8], handshake.ToVehicle())) + ")  BOS " +
                       Hex(frame, 0, 1) + "  country " + Hex(frame, 1, 1) + "  location " +
                       Hex(frame, 2, 2) + "  vehicle " + Hex(frame, 4, 4) + "  " +
                       (handshake.ToVehicle() ? "\"zum Fahrzeug\"" : "\"zur Leitstelle\"") +
                       "  received at " + TimeText(times, handshake.attemptSeconds.back()) + ", ";
    // An acknowledgement is tested first and wins over a repeat; the window is named only when
    // neither came.
    if (handshake.acknowledged) {
        line += "acknowledged after " +
                std::to_string(Milliseconds(handshake.AcknowledgementDelaySeconds())) + " ms";
    } else if (handshake.repeatedWithinWindow) {
        line += "not acknowledged before its repeat";
    } else {
        line += "not acknowledged within " + Format("%.1f", ackWindowSeconds) + " s";
    }
    if (handshake.Repeat() > 0) {
        line += "  repeat " + std::to_string(handshake.Repeat()) + ", sent before at";
        const std::vector<double>& at = handshake.attemptSeconds;
        // The last attempt is left out, as it already stands under "received at". Attempts at 1,
        // 2.5 and 4.5 s list 1.000 and 2.500 s here, then intervals of 1.500 and 2.000 s.
        for (std::size_t i = 0; i + 1 < at.size(); ++i) {
            line += std::string(i ? ", " : " ") + TimeText(times, at[i]);
        }
        line += "; intervals";
        for (std::size_t i = 1; i < at.size(); ++i) {
            line += std::string(i > 1 ? ", " : " ") + Seconds(at[i] - at[i - 1]) + " s";
        }
    }
    return line;
}

JsonObject FmsHandshakeJson(const receive::fms::FmsHandshake& handshake, double ackWindowSeconds,
                            const HandshakeTimes& times) {
    const telegram::FrameNibbles& frame = handshake.telegram;
    JsonObject json = {
        {"type", "fms_handshake"},
        {"time", TimeJson(times, handshake.resolvedSeconds)},
        {"received_time", TimeJson(times, handshake.attemptSeconds.back())},
        {"status", Hex(frame, 8, 1)},
        {"bos", Hex(frame, 0, 1)},
        {"country", Hex(frame, 1, 1)},
        {"location", Hex(frame, 2, 2)},
        {"vehicle", Hex(frame, 4, 4)},
        {"direction", handshake.ToVehicle() ? "to_vehicle" : "to_control_centre"},
        {"frame", Hex(frame, 0, air::kFrameCells)},
        {"acknowledged", handshake.acknowledged},
    };
    // The two outcomes have different members, so a reader must look at "acknowledged" before
    // asking for a delay or a window.
    if (handshake.acknowledged) {
        json["ack_time"] = TimeJson(times, handshake.acknowledgementSeconds);
        json["ack_delay_ms"] = Milliseconds(handshake.AcknowledgementDelaySeconds());
    } else {
        json["ack_window_s"] = ackWindowSeconds;
        json["repeated_within_window"] = handshake.repeatedWithinWindow;
    }
    // Written even when it is 0, unlike in WithRepeat, which leaves a first sending unchanged.
    json["repeat"] = handshake.Repeat();
    JsonObject attempts = JsonObject::array();
    // Made as an array from the start, so a single attempt gives [] and not null.
    JsonObject intervals = JsonObject::array();
    const std::vector<double>& at = handshake.attemptSeconds;
    for (std::size_t i = 0; i < at.size(); ++i) {
        attempts.push_back(TimeJson(times, at[i]));
        // In seconds even when `times.json` writes the moments in another form; there is one
        // interval fewer than there are attempts.
        if (i > 0) intervals.push_back(RoundedSeconds(at[i] - at[i - 1]));
    }
    json["attempt_times"] = attempts;
    json["repeat_intervals_s"] = intervals;
    return json;
}

}  // namespace quorvel::report
