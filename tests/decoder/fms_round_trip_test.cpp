// Signals made by the panel's own signal code, through resampling and a little noise, decoded
// back: what arrives must be what was sent, at every rate a recorder uses.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/test_signals.h"
#include "tests/support/whole_recording_decode.h"

namespace quorvel {

namespace {

// "A little noise": 20 dB below the signal over the whole band.
constexpr double kLittleNoiseDb = 20.0;

class FmsRoundTrip : public ::testing::TestWithParam<double> {
protected:
    std::vector<messages::FmsMessage> Decode(const std::vector<std::uint8_t>& samples,
                                             unsigned seed = 1) const {
        Channel channel;
        channel.samplesPerSecond = GetParam();
        channel.snrDb = kLittleNoiseDb;
        channel.seed = seed;
        return DecodeFms(Record(samples, channel));
    }

    panel::DetachedPanel m_panel;
};

std::string Hex(const messages::HeardFrame& frame) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const std::uint8_t cell : frame.nibbles) hex.push_back(kDigits[cell & 0xF]);
    return hex;
}

struct StatusCase {
    const char* name;
    std::uint8_t status;
    int toVehicle;
    int bk, tki1, tki2;
    const char* location;
    const char* vehicle;
    const char* frame;  // positions 0 to 11 as sent
};

// The first two rows are the panel's worked examples (defaults, key 2, both directions).
constexpr StatusCase kStatusCases[] = {
    {"DefaultsKey2", 2, 0, 1, 1, 1, "52", "7161", "3D5271612DF1"},
    {"DefaultsToVehicleKey2", 2, 1, 1, 1, 1, "52", "7161", "3D5271612F27"},
    {"Key0NoFlags", 0, 0, 0, 0, 0, "00", "0000", nullptr},
    {"KeyFAllFlagsToVehicle", 0xF, 1, 1, 1, 1, "FF", "FFFF", nullptr},
    {"Key9ToVehicleTki1Only", 9, 1, 0, 1, 0, "A3", "0E1C", nullptr},
    {"Key5FromVehicleBkOnly", 5, 0, 1, 0, 0, "07", "B00B", nullptr},
};

TEST_P(FmsRoundTrip, StatusTelegramsInBothDirections) {
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(c.name);
        m_panel.m_values.m_strOrt = c.location;
        m_panel.m_values.m_strKfzHigh = std::string(c.vehicle, 2);
        m_panel.m_values.m_strKfzLow = std::string(c.vehicle + 2, 2);
        m_panel.m_values.m_bBK = c.bk;
        m_panel.m_values.m_bTKI1 = c.tki1;
        m_panel.m_values.m_bTKI2 = c.tki2;
        m_panel.m_bToVehicle = c.toVehicle;
        const std::vector<messages::FmsMessage> messages = Decode(StatusSamples(m_panel, c.status));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, messages::FmsMessageKind::kStatus);
        EXPECT_TRUE(messages[0].Valid());
        EXPECT_EQ(Hex(messages[0].header), FrameHex(m_panel.m_telegrams, 0));
        if (c.frame) {
            EXPECT_EQ(Hex(messages[0].header), c.frame);
        }
        EXPECT_NEAR(messages[0].startSeconds, 0.1, 0.002);
    }
}

TEST_P(FmsRoundTrip, LocationFollowUpGivesKeyAndCode) {
    struct FollowUpCase {
        std::uint8_t key;
        const char* code;
        std::uint8_t codeValue;
    };
    m_panel.m_values.m_bOrtstaste = 1;
    for (const FollowUpCase& c : {FollowUpCase{2, "12", 0x12}, FollowUpCase{0, "", 0x00},
                                  FollowUpCase{0xA, "FE", 0xFE}, FollowUpCase{0xF, "9", 0x09}}) {
        SCOPED_TRACE(c.code);
        m_panel.m_values.m_strOrtstasteCode = c.code;
        const std::vector<messages::FmsMessage> messages = Decode(StatusSamples(m_panel, c.key));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, messages::FmsMessageKind::kStatusWithFollowUp);
        EXPECT_TRUE(messages[0].Valid());
        EXPECT_EQ(Hex(messages[0].header), "3D527161ADD7");
        EXPECT_EQ(messages[0].followUpKey, c.key);
        EXPECT_EQ(messages[0].followUpCode, c.codeValue);
    }
}

// A plain status A (no follow-up option) is followed by silence, not by a cut frame.
TEST_P(FmsRoundTrip, StatusAWithoutFollowUpStaysAStatus) {
    const std::vector<messages::FmsMessage> messages = Decode(StatusSamples(m_panel, 0xA));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, messages::FmsMessageKind::kStatus);
    EXPECT_EQ(messages[0].header.nibbles[8], 0xA);
}

std::string TextOfLength(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        // Letters, then bytes from 0x80 to 0xFF; never a space at the end, which the space
        // fill would swallow.
        text.push_back(static_cast<char>(i % 3 == 2 ? 0x80 + (i * 37) % 0x80 : 'A' + i % 26));
    }
    return text;
}

TEST_P(FmsRoundTrip, ShortTextsOfEveryLengthClass) {
    for (const std::size_t length : {0u, 3u, 4u, 90u, 99u}) {
        SCOPED_TRACE(length);
        m_panel.m_values.m_strKurztext = TextOfLength(length);
        const std::vector<messages::FmsMessage> messages =
            Decode(ShortTextSamples(m_panel), static_cast<unsigned>(length));
        ASSERT_EQ(messages.size(), 1u);
        const messages::FmsMessage& message = messages[0];
        EXPECT_EQ(message.kind, messages::FmsMessageKind::kShortText);
        EXPECT_TRUE(message.Valid());
        EXPECT_TRUE(message.countMatches);
        EXPECT_EQ(message.textFrames.size(), length / 4 + 1);
        EXPECT_EQ(message.text, m_panel.m_values.m_strKurztext);
        EXPECT_EQ(Hex(message.header), FrameHex(m_panel.m_telegrams, 0));
    }
}

// The worked example "ABC": header 3 D 5 2 7 1 6 1 A F 0 1, one text frame.
TEST_P(FmsRoundTrip, ShortTextAbcFrames) {
    m_panel.m_values.m_strKurztext = "ABC";
    const std::vector<messages::FmsMessage> messages = Decode(ShortTextSamples(m_panel));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Hex(messages[0].header), "3D527161AF01");
    ASSERT_EQ(messages[0].textFrames.size(), 1u);
    EXPECT_EQ(Hex(messages[0].textFrames[0]), "20142434AE01");
    EXPECT_EQ(messages[0].text, "ABC");
}

TEST_P(FmsRoundTrip, TwoTransmissionsInOneRecording) {
    std::vector<std::uint8_t> samples = StatusSamples(m_panel, 3);
    samples.resize(samples.size() + 4410, 128);
    m_panel.m_values.m_strKurztext = "Ende";
    const std::vector<std::uint8_t> text = ShortTextSamples(m_panel);
    samples.insert(samples.end(), text.begin(), text.end());
    const std::vector<messages::FmsMessage> messages = Decode(samples);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].header.nibbles[8], 3);
    EXPECT_EQ(messages[1].text, "Ende");
    EXPECT_LT(messages[0].startSeconds, messages[1].startSeconds);
}

INSTANTIATE_TEST_SUITE_P(Rates, FmsRoundTrip, ::testing::Values(8000.0, 22050.0, 44100.0, 48000.0),
                         [](const ::testing::TestParamInfo<double>& rate) {
                             return RateName(rate.param);
                         });

// The longest chain lasts over a second: a recorder clock off by 1 % moves its end by more
// than twelve bits, which the bit timing must follow.
TEST(FmsClockOffset, LongestTextSurvivesOnePercentEitherWay) {
    panel::DetachedPanel panel;
    panel.m_values.m_strKurztext = TextOfLength(99);
    const std::vector<std::uint8_t> samples = ShortTextSamples(panel);
    for (const double offset : {-0.01, 0.01}) {
        SCOPED_TRACE(offset);
        Channel channel;
        channel.samplesPerSecond = 22050.0;
        channel.clockOffset = offset;
        channel.snrDb = kLittleNoiseDb;
        const std::vector<messages::FmsMessage> messages = DecodeFms(Record(samples, channel));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].Valid());
        EXPECT_EQ(messages[0].text, panel.m_values.m_strKurztext);
    }
}

// In noise as strong as the signal over the whole band of a 22050 Hz recording, the blocks of
// five bits read most of twenty statuses, follow-ups and 21 to 40 character texts, each as
// sent, and none wrong but valid. Reading each bit on its own got 14, 5 and 4 of them.
TEST(FmsNoise, NoiseAsStrongAsTheSignalStillReadsMostTelegrams) {
    enum class Kind { kStatus, kFollowUp, kText };
    struct Case {
        const char* name;
        Kind kind;
        int atLeast;  // of 20; read were 18, 13 and 17
    };
    for (const Case& c : {Case{"status", Kind::kStatus, 17}, Case{"follow-up", Kind::kFollowUp, 11},
                          Case{"text", Kind::kText, 15}}) {
        SCOPED_TRACE(c.name);
        const Kind kind = c.kind;
        int right = 0;
        for (unsigned seed = 1; seed <= 20; ++seed) {
            panel::DetachedPanel panel;
            const std::string digits = "0123456789ABCDEF";
            panel.m_values.m_strOrt = {digits[seed % 16], digits[(seed * 7) % 16]};
            const auto key = static_cast<std::uint8_t>(seed % 10);
            std::vector<std::uint8_t> samples;
            if (kind == Kind::kText) {
                panel.m_values.m_strKurztext = TextOfLength(20 + seed);
                samples = ShortTextSamples(panel);
            } else {
                panel.m_values.m_bOrtstaste = kind == Kind::kFollowUp ? 1 : 0;
                panel.m_values.m_strOrtstasteCode = {digits[(seed * 5) % 16], digits[seed % 16]};
                samples = StatusSamples(panel, key);
            }
            Channel channel;
            channel.samplesPerSecond = 22050.0;
            channel.snrDb = 0.0;
            channel.seed = seed;
            for (const messages::FmsMessage& message : DecodeFms(Record(samples, channel))) {
                if (!message.Valid()) continue;
                bool sent = Hex(message.header) == FrameHex(panel.m_telegrams, 0);
                if (kind == Kind::kText)
                    sent = sent && message.text == panel.m_values.m_strKurztext;
                if (kind == Kind::kFollowUp) {
                    sent = sent && message.followUpKey == key &&
                           message.followUpCode ==
                               std::stoi(panel.m_values.m_strOrtstasteCode, nullptr, 16);
                }
                EXPECT_TRUE(sent) << Hex(message.header);
                right += sent;
            }
        }
        EXPECT_GE(right, c.atLeast);
    }
}

// Noise alone, at any level, must never make a valid telegram.
TEST(FmsNoise, NoiseAloneDecodesNothingValid) {
    receive::stages::DecoderAudio audio;
    audio.samplesPerSecond = 22050.0;
    audio.samples.assign(22050 * 20, 0.0f);
    std::mt19937 engine(7);
    std::normal_distribution<float> noise(0.0f, 0.2f);
    for (float& v : audio.samples) v = noise(engine);
    for (const messages::FmsMessage& message : DecodeFms(audio)) EXPECT_FALSE(message.Valid());
}

// Missing frames: a chain cut short is reported, but not as valid.
TEST(FmsTruncated, ChainCutShortIsNotValid) {
    panel::DetachedPanel panel;
    panel.m_values.m_strKurztext = TextOfLength(40);
    std::vector<std::uint8_t> samples = ShortTextSamples(panel);
    samples.resize(samples.size() - 3 * 1764);
    const std::vector<messages::FmsMessage> messages = DecodeFms(Record(samples, Channel{}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, messages::FmsMessageKind::kShortText);
    EXPECT_FALSE(messages[0].countMatches);
    EXPECT_FALSE(messages[0].Valid());
}

}  // namespace

}  // namespace quorvel
