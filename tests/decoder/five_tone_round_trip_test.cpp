/*
 * Encodes alarm numbers into tone samples through a detached panel, passes them through a
 * simulated recording and checks what the five-tone decoder reports. The path is the same
 * throughout: panel values, 8-bit samples, Record with a Channel, then DecodeFiveTone. The
 * parameterised tests repeat this at several recording rates, while the others vary the clock
 * offset or feed signals that must yield no call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "samples/five_tone_alarm.h"
#include "tests/support/test_signals.h"
#include "tests/support/whole_recording_decode.h"

namespace quorvel {

namespace {

struct CallCase {
    const char* alarmNumber;
    // In a run of equal digits every second one is sent as R, so neighbouring tones always differ:
    // 71111 goes out as 71R1R. Short numbers are filled with zeros on the right, and the letter in
    // "5a9" becomes 0.
    const char* tones;   // as heard, R for the repeat tone
    const char* digits;  // the repeat tone resolved
};

// The panel's table of alarm numbers and their tone indexes.
constexpr CallCase kCallCases[] = {
    {"234", "71234", "71234"}, {"123", "71R23", "71123"}, {"112", "71R12", "71112"},
    {"111", "71R1R", "71111"}, {"999", "719R9", "71999"}, {"7", "7170R", "71700"},
    {"", "710R0", "71000"},    {"5a9", "71509", "71509"},
};

std::string ToneText(const messages::FiveToneCall& call) {
    std::string text;
    for (const std::int32_t tone : call.tones)
        text.push_back(tone == air::kRepeatTone ? 'R' : static_cast<char>('0' + tone));
    return text;
}

class ZveiRoundTrip : public ::testing::TestWithParam<double> {};

TEST_P(ZveiRoundTrip, CallsWithRepeatTones) {
    for (const CallCase& c : kCallCases) {
        SCOPED_TRACE(c.alarmNumber);
        panel::DetachedPanel panel;
        panel.m_values.m_strAlarmNumber = c.alarmNumber;
        Channel channel;
        channel.samplesPerSecond = GetParam();
        channel.snrDb = 20.0;
        const std::vector<messages::FiveToneCall> calls =
            DecodeFiveTone(Record(AlarmSamples(panel), channel));
        // Must be an ASSERT, since calls[0] is read below; a failure ends the whole test, so later
        // table rows don't run.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(ToneText(calls[0]), c.tones);
        EXPECT_EQ(calls[0].digits, c.digits);
        EXPECT_TRUE(calls[0].Valid());
        EXPECT_NEAR(calls[0].startSeconds, 0.1, 0.01);
    }
}

// "Standard" plays the one-second call twice, back to back: two calls a second apart.
TEST_P(ZveiRoundTrip, CallHeardTwiceIsReportedTwice) {
    panel::DetachedPanel panel;
    panel.m_values.m_strAlarmNumber = "123";
    std::vector<std::uint8_t> samples = AlarmSamples(panel);
    samples.insert(samples.end(), samples.begin(), samples.end());
    Channel channel;
    channel.samplesPerSecond = GetParam();
    channel.snrDb = 20.0;
    const std::vector<messages::FiveToneCall> calls = DecodeFiveTone(Record(samples, channel));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].digits, "71123");
    EXPECT_EQ(calls[1].digits, "71123");
    // Taking the difference cancels the padding before the first call, leaving just the length of
    // one sample block.
    EXPECT_NEAR(calls[1].startSeconds - calls[0].startSeconds, 1.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Rates, ZveiRoundTrip, ::testing::Values(8000.0, 22050.0, 44100.0, 48000.0),
                         [](const ::testing::TestParamInfo<double>& rate) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so the rate can't be printed as a plain double.
                             return RateName(rate.param);
                         });

TEST(ZveiClockOffset, OnePercentEitherWay) {
    panel::DetachedPanel panel;
    panel.m_values.m_strAlarmNumber = "468";
    for (const double offset : {-0.01, 0.01}) {
        Channel channel;
        channel.samplesPerSecond = 22050.0;
        // The offset is a fraction: 0.01 moves a 1000 Hz tone by about 10 Hz.
        channel.clockOffset = offset;
        channel.snrDb = 6.0;
        const std::vector<messages::FiveToneCall> calls =
            DecodeFiveTone(Record(AlarmSamples(panel), channel));
        ASSERT_EQ(calls.size(), 1u) << offset;
        EXPECT_EQ(calls[0].digits, "71468");
    }
}

// Four tones, or a tone held far too long, are no call; neither is an FMS telegram.
TEST(ZveiNotACall, IncompleteOrLongTonesOrFsk) {
    panel::DetachedPanel panel;
    panel.m_values.m_strAlarmNumber = "234";
    std::vector<std::uint8_t> fourTones = AlarmSamples(panel);
    // 128 is the midpoint of unsigned 8-bit audio, so everything from the fifth tone onwards
    // becomes silence while the length stays the same.
    std::fill(fourTones.begin() + 4 * samples::kToneSamples, fourTones.end(), 128);
    EXPECT_TRUE(DecodeFiveTone(Record(fourTones, Channel{})).empty());

    std::vector<std::uint8_t> longTone(3 * samples::kToneSamples, 128);
    // Three blocks of the same tone with no gap make one tone of triple length.
    for (int i = 0; i < 3; ++i)
        samples::MakeTone(samples::ToneFrequency(4), longTone.data() + i * samples::kToneSamples);
    EXPECT_TRUE(DecodeFiveTone(Record(longTone, Channel{})).empty());

    panel.m_values.m_strKurztext = "Keine Tonfolge";
    EXPECT_TRUE(DecodeFiveTone(Record(ShortTextSamples(panel), Channel{})).empty());
}

}  // namespace

}  // namespace quorvel
