#pragma once

#include "air/five_tone_tables.h"

namespace quorvel::air {

// A five-tone call as a transmitter puts it on the air: the transmitter keys up (silence in
// the audio), sends the sequence, pauses, sends it again, then the double tone when sirens
// are called, and holds the carrier a little after the last tone.
inline constexpr double kCallLeadInSeconds = 0.600;
inline constexpr double kCallPauseSeconds = 0.600;
inline constexpr double kCallTailSeconds = 0.070;

// The timing a receiver expects of a five-tone call, as nominal value and tolerance: the five
// tones in a row, the pause before the call is sent again, and the repeated sequence.
struct CallTimingLimit {
    double seconds;
    double toleranceSeconds;
    bool Holds(double measured) const {
        return measured >= seconds - toleranceSeconds && measured <= seconds + toleranceSeconds;
    }
};
// The five tones in a row, first sent or repeated, by the standard's own tone length (350 ms
// for ZVEI-1, 500 ms for CCIR, 200 ms for EEA).
constexpr CallTimingLimit CallSequenceLimit(const FiveToneStandard& standard) {
    return {5 * standard.toneSeconds, 0.010};
}
inline constexpr CallTimingLimit kCallPauseLimit{kCallPauseSeconds, 0.060};

}  // namespace quorvel::air
