#pragma once

#include "five_tone_tables.h"

// The timing a receiver expects of a five-tone call, as nominal value and tolerance: the five
// tones in a row, the pause before the call is sent again, and the repeated sequence.
struct CallTimingLimit {
    double seconds;
    double toleranceSeconds;
    bool Holds(double measured) const { return measured >= seconds - toleranceSeconds && measured <= seconds + toleranceSeconds; }
};
inline constexpr CallTimingLimit kCallSequenceLimit{5 * kZvei1ToneSeconds, 0.010};
inline constexpr CallTimingLimit kCallPauseLimit{0.600, 0.060};
inline constexpr CallTimingLimit kCallRepeatLimit{5 * kZvei1ToneSeconds, 0.010};
