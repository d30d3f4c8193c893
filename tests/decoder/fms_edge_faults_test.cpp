// Recordings as a technician makes them on the bench: started late by a squelch or a
// voice-triggered recorder, transmissions back to back, transmissions cut short. Whatever is
// cut short is never reported valid, and it does not take the next transmission with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "panel/telegram_builders.h"
#include "receive/fms/fms_decoder.h"
#include "samples/synthesis/stressed_signals.h"
#include "tests/support/fms_air_writer.h"
#include "tests/support/test_signals.h"
#include "tests/support/whole_recording_decode.h"

namespace quorvel {

namespace {

constexpr double kPanelRate = 44100.0;
constexpr double kSamplesPerBit = kPanelRate / air::kFmsBitsPerSecond;
constexpr std::uint8_t kSilence8Bit = 128;

std::string Hex(const messages::HeardFrame& frame) {
    std::string hex;
    for (const std::uint8_t cell : frame.nibbles) hex.push_back("0123456789ABCDEF"[cell & 0xF]);
    return hex;
}

std::vector<std::uint8_t> Silence(double seconds) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(seconds * kPanelRate), kSilence8Bit);
}

// Receiver noise as an open squelch lets it through, by default a third of full scale.
std::vector<std::uint8_t> Hiss(double seconds, unsigned seed = 5, double sigma = 40.0) {
    std::mt19937 engine(seed);
    std::normal_distribution<double> gauss(0.0, sigma);
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(seconds * kPanelRate));
    for (std::uint8_t& s : samples)
        s = static_cast<std::uint8_t>(std::clamp(128.0 + gauss(engine), 0.0, 255.0));
    return samples;
}

std::vector<std::uint8_t> Join(std::vector<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The first `bits` bits of a signal (fractions allowed).
std::vector<std::uint8_t> FirstBits(const std::vector<std::uint8_t>& samples, double bits) {
    return {samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(bits * kSamplesPerBit)};
}
std::vector<std::uint8_t> WithoutFirstBits(const std::vector<std::uint8_t>& samples, double bits) {
    return {samples.begin() + static_cast<std::ptrdiff_t>(bits * kSamplesPerBit), samples.end()};
}

// At 22050 Hz, starting at the recording's first sample, the clock off by `clockOffset`.
std::vector<messages::FmsMessage> DecodeAsRecorded(const std::vector<std::uint8_t>& samples,
                                                   double clockOffset = 0.0) {
    Channel channel;
    channel.samplesPerSecond = 22050.0;
    channel.clockOffset = clockOffset;
    channel.padSeconds = 0.0;
    return DecodeFms(Record(samples, channel));
}

TEST(FmsEdgeFaults, RecordingStartsInsideTheBitSync) {
    panel::DetachedPanel panel;
    const std::vector<std::uint8_t> status = StatusSamples(panel, 3);
    const std::string sent = FrameHex(panel.m_telegrams, 0);
    struct Lead {
        const char* name;
        std::vector<std::uint8_t> samples;
    };
    const Lead leads[] = {
        {"AtSampleZero", {}}, {"AfterSilence", Silence(0.3)}, {"AfterHiss", Hiss(0.3)}};
    for (const Lead& lead : leads) {
        // A quarter bit, and up to six of the twelve bit-sync ones.
        for (const double missingBits : {0.0, 0.25, 1.0, 3.0, 6.0}) {
            for (const double clockOffset : {-0.02, -0.01, 0.0, 0.01, 0.02}) {
                SCOPED_TRACE(std::string(lead.name) + " missing " + std::to_string(missingBits) +
                             " bits, clock " + std::to_string(clockOffset));
                const std::vector<messages::FmsMessage> messages = DecodeAsRecorded(
                    Join({lead.samples, WithoutFirstBits(status, missingBits)}), clockOffset);
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_TRUE(messages[0].Valid());
                EXPECT_EQ(Hex(messages[0].header), sent);
            }
        }
    }
}

// A sender whose bit clock runs slow or fast, a short bit sync behind receiver noise: little
// to place the bit clock by. Read one bit early, a status telegram whose last check bit is 0
// is a valid frame again (3D52EC546DA2 becomes 6AB4C9B8CA55); it must never be reported so.
TEST(FmsEdgeFaults, SlippedBitClockNeverGivesAValidWrongStatus) {
    panel::DetachedPanel panel;
    panel.m_values.m_strKfzHigh = "EC";
    panel.m_values.m_strKfzLow = "54";
    panel::BuildStatusTelegram(panel, 6);
    const std::string sent = FrameHex(panel.m_telegrams, 0);
    ASSERT_EQ(sent, "3D52EC546DA2");
    struct Case {
        double offsetPercent;
        int bitSyncOnes;
    };
    for (const Case c : {Case{-2.0, 6}, Case{-2.0, 8}, Case{-1.5, 6}, Case{2.0, 6}}) {
        samples::synthesis::StressSettings stress;
        stress.offsetPercent = c.offsetPercent;
        stress.bitSyncOnes = c.bitSyncOnes;
        const std::vector<std::uint8_t> status =
            *samples::synthesis::SynthesizeTelegrams(panel.m_telegrams, 1, false, stress);
        const std::string name = "offset " + std::to_string(c.offsetPercent) + " %, " +
                                 std::to_string(c.bitSyncOnes) + " ones";
        constexpr unsigned kSeeds = 24;
        unsigned heard = 0;
        for (unsigned seed = 1; seed <= kSeeds; ++seed) {
            SCOPED_TRACE(name + ", noise seed " + std::to_string(seed));
            Channel channel;
            channel.padSeconds = 0.0;
            for (const messages::FmsMessage& message :
                 DecodeFms(Record(Join({Hiss(0.3, seed), status, Silence(0.1)}), channel))) {
                if (!message.Valid()) continue;
                EXPECT_EQ(Hex(message.header), sent);
                heard += Hex(message.header) == sent;
            }
        }
        // A start lost in the noise now and then is no fault; the wrong frame valid is.
        EXPECT_GE(heard, kSeeds - 1) << name;
    }
}

// A short text, or a status 0xA towards the vehicle (which looks like a short text's header),
// followed at once by another telegram: both are heard.
TEST(FmsEdgeFaults, TransmissionsBackToBack) {
    panel::DetachedPanel first;
    first.m_values.m_strKurztext = "Hallo";
    first.m_bToVehicle = 1;
    panel::DetachedPanel second;
    const std::vector<std::uint8_t> status5 = StatusSamples(second, 5);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> first;
        messages::FmsMessageKind kind;
    };
    const Case cases[] = {
        {"ShortText", ShortTextSamples(first), messages::FmsMessageKind::kShortText},
        {"StatusAToVehicle", StatusSamples(first, 0xA), messages::FmsMessageKind::kStatus},
    };
    for (const Case& c : cases) {
        for (const double gap : {0.0, 0.005, 0.020}) {
            SCOPED_TRACE(std::string(c.name) + " gap " + std::to_string(gap));
            const std::vector<messages::FmsMessage> messages = DecodeAsRecorded(
                Join({Silence(0.1), c.first, Silence(gap), status5, Silence(0.1)}));
            ASSERT_EQ(messages.size(), 2u);
            EXPECT_EQ(messages[0].kind, c.kind);
            EXPECT_TRUE(messages[0].Valid());
            EXPECT_EQ(messages[1].kind, messages::FmsMessageKind::kStatus);
            EXPECT_TRUE(messages[1].Valid());
            EXPECT_EQ(Hex(messages[1].header), FrameHex(second.m_telegrams, 0));
        }
    }
}

// Cut short, never valid; and what follows at once is still found.
TEST(FmsEdgeFaults, CutTransmissionsAreNeverValidNorSwallowTheNext) {
    panel::DetachedPanel panel;
    const std::vector<std::uint8_t> status3 = StatusSamples(panel, 3);
    panel::DetachedPanel next;
    const std::vector<std::uint8_t> status5 = StatusSamples(next, 5);
    for (const double frameBits : {6.0, 24.0, 40.0}) {
        SCOPED_TRACE(frameBits);
        const std::vector<messages::FmsMessage> messages = DecodeAsRecorded(
            Join({Silence(0.1), FirstBits(status3, 20.0 + frameBits), status5, Silence(0.1)}));
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages.back().Valid());
        EXPECT_EQ(Hex(messages.back().header), FrameHex(next.m_telegrams, 0));
        for (std::size_t i = 0; i + 1 < messages.size(); ++i) EXPECT_FALSE(messages[i].Valid());
    }

    // A follow-up has twelve audible bits and no check value; the bits of the silence after a
    // cut must not count as heard.
    panel.m_values.m_bOrtstaste = 1;
    panel.m_values.m_strOrtstasteCode = "5C";
    const std::vector<std::uint8_t> followUp = StatusSamples(panel, 3);
    for (const double audibleBits : {8.0, 11.0, 12.0}) {
        SCOPED_TRACE(audibleBits);
        const std::vector<messages::FmsMessage> messages = DecodeAsRecorded(
            Join({Silence(0.1), FirstBits(followUp, 20.0 + 48.0 + audibleBits), Silence(0.1)}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, messages::FmsMessageKind::kStatusWithFollowUp);
        EXPECT_EQ(messages[0].Valid(), audibleBits == 12.0);
        if (audibleBits == 12.0) {
            EXPECT_EQ(messages[0].followUpCode, 0x5C);
        }
    }
    // Nor must the receiver noise after a tone that broke off a bit early count as the last
    // bit, however loud it is.
    for (unsigned seed = 1; seed <= 32; ++seed) {
        SCOPED_TRACE("noise seed " + std::to_string(seed));
        const std::vector<messages::FmsMessage> messages = DecodeAsRecorded(
            Join({Silence(0.1), FirstBits(followUp, 20.0 + 48.0 + 11.0), Hiss(0.2, seed, 64.0)}));
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0].kind, messages::FmsMessageKind::kStatusWithFollowUp);
        for (const messages::FmsMessage& message : messages) {
            EXPECT_TRUE(!message.Valid() || message.followUpCode == 0x5C);
        }
    }
}

// The FMS stage alone, fed as a stream in pieces of 10 ms, with measurements or without.
std::vector<messages::FmsMessage> DecodeInPieces(const receive::stages::DecoderAudio& audio,
                                                 bool measure) {
    receive::fms::FmsDecoder decoder(audio.samplesPerSecond, measure);
    const auto piece = static_cast<std::size_t>(audio.samplesPerSecond / 100.0);
    for (std::size_t first = 0; first < audio.samples.size(); first += piece) {
        decoder.Feed(
            std::span(audio.samples).subspan(first, std::min(piece, audio.samples.size() - first)));
    }
    decoder.Finish();
    std::vector<messages::DecodedMessage> messages;
    decoder.TakeMessages(messages);
    return MessagesOf<messages::FmsMessage>(messages);
}

std::array<std::uint8_t, 12> FrameOf(const air::TelegramBuffer& buffer, int frame) {
    std::array<std::uint8_t, 12> cells{};
    std::copy_n(air::FrameAt(buffer, frame).begin(), cells.size(), cells.begin());
    return cells;
}

// The cut transmission not valid, or a follow-up whole, and then the next one.
void ExpectCutThenNext(const std::vector<messages::FmsMessage>& messages, bool followUp,
                       const std::string& sentFollowUpHeader, const std::string& sentNext) {
    ASSERT_EQ(messages.size(), 2u);
    const messages::FmsMessage& cut = messages.front();
    if (followUp) {
        EXPECT_EQ(cut.kind, messages::FmsMessageKind::kStatusWithFollowUp);
        EXPECT_TRUE(cut.Valid());
        EXPECT_EQ(Hex(cut.header), sentFollowUpHeader);
        EXPECT_EQ(cut.followUpCode, 0x5C);
    } else {
        EXPECT_EQ(cut.kind, messages::FmsMessageKind::kShortText);
        EXPECT_FALSE(cut.Valid());
    }
    EXPECT_TRUE(messages.back().Valid());
    EXPECT_EQ(Hex(messages.back().header), sentNext);
}

// A short text cut after its first text telegram, or a status with its location follow-up
// (twelve bits), and a status after a pause of 0 to 30 ms: as the signal code sends them and as
// other equipment does (the follow-up's tone stopping right after its twelve bits, the next
// transmission starting at once), the sender's clock off by up to 2 %, clean and in noise,
// decoded with measurements and without. The status after is heard, the follow-up whole, and
// nothing cut is reported valid.
TEST(FmsEdgeFaults, TheNextTransmissionSoonAfterACutOneIsHeardWhole) {
    constexpr double kRate = 22050.0;
    constexpr double kTextBits = 20.0 + 2.0 * 48.0;  // the header and one text telegram
    constexpr double kFollowUpBits = 20.0 + 48.0 + 12.0;
    constexpr double kSnrDb = 15.0;
    panel::DetachedPanel textPanel;
    textPanel.m_values.m_strKurztext = "Hallo Welt";
    const std::vector<std::uint8_t> text = ShortTextSamples(textPanel);
    panel::DetachedPanel followUpPanel;
    followUpPanel.m_values.m_bOrtstaste = 1;
    followUpPanel.m_values.m_strOrtstasteCode = "5C";
    const std::vector<std::uint8_t> followUp = StatusSamples(followUpPanel, 3);
    panel::DetachedPanel nextPanel;
    const std::vector<std::uint8_t> status5 = StatusSamples(nextPanel, 5);
    const std::string next = FrameHex(nextPanel.m_telegrams, 0);

    struct First {
        const char* name;
        bool followUp;
        const std::vector<std::uint8_t>& samples;
        double bits;
        FmsSending sending;
    };
    const First firsts[] = {
        {"TextCut",
         false,
         text,
         kTextBits,
         {{FrameOf(textPanel.m_telegrams, 0), FrameOf(textPanel.m_telegrams, 1)}}},
        {"FollowUp",
         true,
         followUp,
         kFollowUpBits,
         {{FrameOf(followUpPanel.m_telegrams, 0), FrameOf(followUpPanel.m_telegrams, 1)}, 12, 12}},
    };
    const FmsSending nextSending{{FrameOf(nextPanel.m_telegrams, 0)}};
    const std::string sentFirst = FrameHex(followUpPanel.m_telegrams, 0);
    for (const First& first : firsts) {
        for (const double gapMs : {0.0, 5.0, 10.0, 20.0, 30.0}) {
            for (const double offset : {-0.02, -0.01, 0.0, 0.01, 0.02}) {
                for (const bool noisy : {false, true}) {
                    const unsigned seed = static_cast<unsigned>(gapMs) + 1;
                    Channel channel;
                    channel.samplesPerSecond = kRate;
                    channel.clockOffset = offset;
                    channel.snrDb = noisy ? kSnrDb : 99.0;
                    channel.seed = seed;
                    FmsAirWriter other(kRate, offset);
                    other.Pause(0.1);
                    other.Send(first.sending);
                    other.Pause(gapMs / 1000.0);
                    other.Send(nextSending);
                    other.Pause(0.1);
                    // Half the signal's amplitude over the square root of 2, below it by the SNR.
                    if (noisy)
                        other.AddNoise(0.5 / std::sqrt(2.0) * std::pow(10.0, -kSnrDb / 20.0), seed);
                    const std::pair<const char*, receive::stages::DecoderAudio> sources[] = {
                        {"signal code", Record(Join({FirstBits(first.samples, first.bits),
                                                     Silence(gapMs / 1000.0), status5}),
                                               channel)},
                        {"other equipment", other.Audio()},
                    };
                    for (const auto& [source, audio] : sources) {
                        for (const bool measure : {false, true}) {
                            SCOPED_TRACE(std::string(first.name) + " from the " + source +
                                         ", gap " + std::to_string(gapMs) + " ms, clock " +
                                         std::to_string(offset) + (noisy ? ", noise" : "") +
                                         (measure ? ", measured" : ""));
                            ExpectCutThenNext(DecodeInPieces(audio, measure), first.followUp,
                                              sentFirst, next);
                        }
                    }
                }
            }
        }
    }
}

// The count slot of a 36-byte text (10 text telegrams) reads as 2 or 10: cut after two text
// telegrams, it is a whole 7-byte text as far as the format can tell, and is reported so.
TEST(FmsEdgeFaults, ShortTextWhoseCountAlsoFitsALongerChainSaysSo) {
    panel::DetachedPanel panel;
    panel.m_values.m_strKurztext = std::string(36, 'A');
    const std::vector<std::uint8_t> text = ShortTextSamples(panel);
    struct Case {
        double frames;  // header included
        std::string text;
        bool countOpen;
    };
    const Case cases[] = {{3.0, std::string(7, 'A'), true}, {11.0, std::string(36, 'A'), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::vector<messages::FmsMessage> messages = DecodeAsRecorded(
            Join({Silence(0.1), FirstBits(text, 20.0 + 48.0 * c.frames), Silence(0.1)}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, messages::FmsMessageKind::kShortText);
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(messages[0].countOpen, c.countOpen);
    }
}

}  // namespace

}  // namespace quorvel
