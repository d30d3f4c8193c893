// What decode --measure reports for a five-tone call, against calls of known error at 20 dB
// SNR: each tone's frequency within 0.1 %, each duration within 2 ms, and the call's timing
// checked against its limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "air/alarm_call_timing.h"
#include "tests/decoder/measured_signals.h"
#include "tests/support/test_signals.h"
#include "tests/support/whole_recording_decode.h"

namespace quorvel {

namespace {

// Indices into air::kZvei1ToneHertz rather than the digits as read: the second 1 goes out as index
// 10, so no two neighbouring tones are the same.
constexpr int kCall[] = {7, 1, 10, 2, 3};  // 7 1 1 2 3 with the repeat tone

std::vector<double> CallHertz(double factor) {
    std::vector<double> hertz;
    for (const int tone : kCall)
        hertz.push_back(air::kZvei1ToneHertz[static_cast<std::size_t>(tone)] * factor);
    return hertz;
}

TEST(FiveToneMeasurement, TonesAndTimingAgainstCallsOfKnownError) {
    struct Case {
        const char* name;
        double factor;
        double toneSeconds;
        // Depends on the call's length alone, so the cases with shifted tones still pass: 5 x 70
        // ms = 350 ms and 5 x 71 ms = 355 ms are within the limit, 5 x 60 ms = 300 ms is not.
        bool sequencePasses;
    };
    const Case cases[] = {
        {"Nominal", 1.0, 0.070, true},
        {"TonesHalfPercentHigh", 1.005, 0.070, true},
        {"TonesHalfPercentLow", 0.995, 0.070, true},
        {"Tones60ms", 1.0, 0.060, false},
        {"Tones71ms", 1.0, 0.071, true},
    };
    for (const double rate : {8000.0, 22050.0, 48000.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + RateName(rate));
            const std::vector<double> hertz = CallHertz(c.factor);
            const auto calls =
                DecodeFiveTone(WithNoise(ToneSequence(hertz, c.toneSeconds, rate), rate, 20.0, 9));
            ASSERT_EQ(calls.size(), 1u);
            const messages::FiveToneMeasurement& m = calls[0].measurement;
            for (std::size_t i = 0; i < hertz.size(); ++i) {
                // Relative to the shifted tone, so a decoder that reported the nominal frequency
                // would be about 0.5 % off in the half-percent cases and fail.
                EXPECT_NEAR(m.tones[i].hertz, hertz[i], 0.001 * hertz[i]) << i;
                EXPECT_NEAR(m.tones[i].seconds, c.toneSeconds, 0.002) << i;
            }
            // The 2 ms here are for the whole call, not for each tone, so errors of the single
            // durations may not add up.
            EXPECT_NEAR(m.sequenceSeconds, 5 * c.toneSeconds, 0.002);
            EXPECT_EQ(air::CallSequenceLimit(air::kZvei1Standard).Holds(m.sequenceSeconds),
                      c.sequencePasses);
            EXPECT_FALSE(m.repeat);
        }
    }
}

// "Standard": the call, its pause, the call again. The second is the repeat, with the pause.
TEST(FiveToneMeasurement, RepeatAfterItsPause) {
    constexpr double kRate = 22050.0;
    for (const double pause : {0.600, 0.500}) {
        SCOPED_TRACE(pause);
        std::vector<double> samples = ToneSequence(CallHertz(1.0), 0.070, kRate);
        // Copied before the trim below, so the second call keeps its leading silence.
        const std::vector<double> again = samples;
        samples.resize(samples.size() -
                       static_cast<std::size_t>(0.1 * kRate));  // the trailing silence
        // The copy's own leading 0.1 s makes up the rest of the pause: for 0.600 s, 0.5 s of zeros
        // are added here.
        samples.resize(samples.size() + static_cast<std::size_t>((pause - 0.1) * kRate), 0.0);
        samples.insert(samples.end(), again.begin(), again.end());
        const auto calls = DecodeFiveTone(WithNoise(samples, kRate, 20.0, 4));
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_FALSE(calls[0].measurement.repeat);
        ASSERT_TRUE(calls[1].measurement.repeat);
        EXPECT_NEAR(calls[1].measurement.pauseSeconds, pause, 0.002);
        // A pause of 0.500 s still makes the second call a repeat; it only falls outside the
        // limit.
        EXPECT_EQ(air::kCallPauseLimit.Holds(calls[1].measurement.pauseSeconds), pause == 0.600);
        EXPECT_TRUE(air::CallSequenceLimit(air::kZvei1Standard)
                        .Holds(calls[1].measurement.sequenceSeconds));
    }
}

}  // namespace

}  // namespace quorvel
