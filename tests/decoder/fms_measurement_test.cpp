// What decode --measure reports for an FMS telegram, against signals of known error at 20 dB
// SNR at the rates receivers record at: bit rate and the 1200 Hz tone within 0.1 %, the
// 1800 Hz tone (heard only in short stretches of a few bits) within 0.15 %,
// twist and level within 0.5 dB, the SNR within 3 dB (noise over the band the decoder hears,
// which at 22050 Hz and above is narrower than the recording's).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "panel/telegram_builders.h"
#include "tests/decoder/measured_signals.h"
#include "tests/support/test_signals.h"
#include "tests/support/whole_recording_decode.h"

namespace quorvel {

namespace {

struct MeasureCase {
    const char* name;
    FskFaults faults;
    double twistDb;
    double levelDbfs;
};

const MeasureCase kCases[] = {
    {"Nominal", {}, 0.0, -6.02},
    {"Fast1212Bd", {1212.0, 1200.0, 1800.0, 0.5, 0.5}, 0.0, -6.02},
    {"Slow1188Bd", {1188.0, 1200.0, 1800.0, 0.5, 0.5}, 0.0, -6.02},
    {"TonesHalfPercentHigh", {1200.0, 1206.0, 1809.0, 0.5, 0.5}, 0.0, -6.02},
    {"TwistMinus6dB", {1200.0, 1200.0, 1800.0, 0.5, 0.25}, -6.02, -8.52},
    {"DeEmphasisPlus6dB", {1200.0, 1200.0, 1800.0, 0.25, 0.5}, 6.02, -8.52},
};

TEST(FmsMeasurement, AgainstSignalsOfKnownError) {
    panel::DetachedPanel panel;
    panel::BuildStatusTelegram(panel, 3);
    for (const double rate : {22050.0, 44100.0, 48000.0}) {
        for (const MeasureCase& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + " at " + RateName(rate));
            const auto messages =
                DecodeFms(WithNoise(FskTelegram(panel.m_telegrams, c.faults, rate), rate, 20.0, 3));
            ASSERT_EQ(messages.size(), 1u);
            ASSERT_TRUE(messages[0].Valid());
            const messages::FmsMeasurement& m = messages[0].measurement;
            EXPECT_NEAR(m.bitsPerSecond, c.faults.bitsPerSecond, 0.001 * c.faults.bitsPerSecond);
            EXPECT_NEAR(m.markHertz, c.faults.markHertz, 0.001 * c.faults.markHertz);
            EXPECT_NEAR(m.spaceHertz, c.faults.spaceHertz, 0.0015 * c.faults.spaceHertz);
            EXPECT_NEAR(m.twistDb, c.twistDb, 0.5);
            EXPECT_NEAR(m.levelDbfs, c.levelDbfs, 0.5);
            EXPECT_GT(m.snrDb, 17.0);
            EXPECT_LT(m.snrDb, 32.0);
            EXPECT_EQ(m.bitSyncOnes, 12);
        }
    }
}

}  // namespace

}  // namespace quorvel
