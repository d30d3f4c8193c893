#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "air/pocsag_air_format.h"
#include "receive/pocsag/pocsag_receiver.h"
#include "telegram/pocsag_codeword.h"
#include "tests/pocsag/pocsag_signals.h"

namespace quorvel {

namespace {

using Type = messages::PocsagMessageType;

const std::vector<messages::PocsagCall> kControlCentreCalls{
    {1234567, 0, Type::kAlphanumeric,
     "B3 Wohnungsbrand, Hauptstra\xC3\x9F"
     "e 12, M\xC3\xBCnchen"},
    {1234567, 3, Type::kToneOnly, ""},
    {2097151, 1, Type::kNumeric, "0815 U-(12)"},
    {0, 2, Type::kAlphanumeric, ""},
    {8, 0, Type::kNumeric, ""},
    {1000005, 3, Type::kAlphanumeric, "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},
};

void ExpectCalls(const std::vector<messages::PocsagMessage>& messages,
                 const std::vector<messages::PocsagCall>& calls, int bitRate, bool inverted) {
    ASSERT_EQ(messages.size(), calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const messages::PocsagMessage& message = messages[i];
        EXPECT_EQ(message.ric, calls[i].ric) << i;
        EXPECT_EQ(message.function, calls[i].function) << i;
        EXPECT_EQ(message.type, calls[i].type) << i;
        EXPECT_EQ(message.text, calls[i].text) << i;
        EXPECT_EQ(message.bitRate, bitRate) << i;
        EXPECT_EQ(message.inverted, inverted) << i;
        EXPECT_TRUE(message.complete) << i;
    }
}

TEST(PocsagReceiver, FindsRateAndPolarityAtEverySampleRateInAnyChunks) {
    const std::vector<std::uint32_t> codewords = PocsagCodewords(kControlCentreCalls);
    for (const int bitRate : air::kPocsagBitRates) {
        for (const std::uint32_t samplesPerSecond : {8000u, 22050u, 44100u, 48000u}) {
            for (const bool inverted : {false, true}) {
                SCOPED_TRACE(std::to_string(bitRate) + " bit/s, " +
                             std::to_string(samplesPerSecond) + " Hz" +
                             (inverted ? ", inverted" : ""));
                const std::vector<float> audio =
                    PocsagAudio(codewords, bitRate, samplesPerSecond, inverted);
                const std::size_t chunk = samplesPerSecond == 8000 ? 1 : 4093;
                const std::vector<messages::PocsagMessage> messages =
                    ReceivePocsag(audio, samplesPerSecond, chunk);
                ExpectCalls(messages, kControlCentreCalls, bitRate, inverted);
                for (const messages::PocsagMessage& message : messages) {
                    for (const int errors : message.codewordErrors) EXPECT_EQ(errors, 0);
                }
            }
        }
    }
}

TEST(PocsagReceiver, TimesEachCallAtItsAddressCodeword) {
    // RIC 7 sits in frame 7: behind the preamble, the sync codeword and 14 codewords.
    const std::vector<float> audio =
        PocsagAudio(PocsagCodewords({{7, 0, Type::kToneOnly, ""}}), 1200, 48000, false);
    const std::vector<messages::PocsagMessage> messages = ReceivePocsag(audio, 48000, 48000);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NEAR(messages[0].startSeconds, (576 + 15 * 32) / 1200.0, 1.0 / 1200);
}

TEST(PocsagReceiver, HandsOutACallAsSoonAsItEnds) {
    const std::vector<messages::PocsagCall> calls{{0, 0, Type::kNumeric, "112"}};
    const std::vector<float> audio = PocsagAudio(PocsagCodewords(calls), 512, 8000, false);
    receive::pocsag::PocsagReceiver receiver(8000);
    // Up to the end of the idle codeword after the message, and half a bit more.
    const auto end = static_cast<std::size_t>((576 + 4 * 32 + 0.5) * 8000 / 512);
    receiver.Feed(std::span<const float>(audio).first(end));
    const std::vector<messages::PocsagMessage> messages = receiver.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "112");
}

TEST(PocsagReceiver, ARecordingCutAfterTheLastCodewordStillEndsTheCall) {
    const std::vector<messages::PocsagCall> calls{{0, 1, Type::kNumeric, "112"}};
    for (const std::uint32_t samplesPerSecond : {8000u, 44100u}) {
        std::vector<float> audio =
            PocsagAudio(PocsagCodewords(calls), 2400, samplesPerSecond, true);
        // Up to the last sample of the message codeword.
        audio.resize(static_cast<std::size_t>((576 + 3 * 32) * samplesPerSecond / 2400));
        ExpectCalls(ReceivePocsag(audio, samplesPerSecond, 100), calls, 2400, true);
    }
}

// A pager whose clock is off: the same transmission rendered at a sample rate scaled by
// 1 / (1 + offset) and read at the nominal one runs that much fast or slow. The calls span
// three batches, so the clock must have learnt the rate, not just the phase, by the end.
TEST(PocsagReceiver, FollowsABitRateOffByUpToTwoPercent) {
    const std::vector<std::uint32_t> codewords = PocsagCodewords(kControlCentreCalls);
    constexpr double kSamplesPerSecond = 44100.0;
    for (const int bitRate : air::kPocsagBitRates) {
        for (const bool inverted : {false, true}) {
            for (const double offsetPercent : {-2.0, -1.0, 0.0, 1.0, 2.0}) {
                SCOPED_TRACE(std::to_string(bitRate) + " bit/s, " + std::to_string(offsetPercent) +
                             " %" + (inverted ? ", inverted" : ""));
                const auto renderedRate = static_cast<std::uint32_t>(
                    std::lround(kSamplesPerSecond / (1.0 + offsetPercent / 100.0)));
                const std::vector<float> audio =
                    PocsagAudio(codewords, bitRate, renderedRate, inverted);
                const std::vector<messages::PocsagMessage> messages =
                    ReceivePocsag(audio, 44100, 4096);
                ExpectCalls(messages, kControlCentreCalls, bitRate, inverted);
                for (const messages::PocsagMessage& message : messages) {
                    for (const int errors : message.codewordErrors) EXPECT_EQ(errors, 0);
                }
            }
        }
    }
}

// Bits are flipped in the codewords before they are sent, so the receiver meets exactly
// the errors it must correct.
std::vector<float> AudioWithErrors(std::vector<std::uint32_t> codewords, std::size_t index,
                                   std::uint32_t pattern) {
    codewords[index] ^= pattern;
    return PocsagAudio(codewords, 2400, 8000, false);
}

TEST(PocsagReceiver, CorrectsEveryOneAndTwoBitErrorInEachCodewordOfACall) {
    // The address in frame 1 (codeword 3 behind the sync codeword), four message codewords,
    // then an idle codeword (8) that ends the call.
    const std::vector<messages::PocsagCall> calls{{1234561, 2, Type::kAlphanumeric, "Probealarm"}};
    const std::vector<std::uint32_t> codewords = PocsagCodewords(calls);
    struct Place {
        std::size_t index;
        int inCall;  // position among the call's codewords; -1 for sync and idle
    };
    for (const Place place : {Place{0, -1}, Place{3, 0}, Place{5, 2}, Place{8, -1}}) {
        for (int first = 0; first < 32; ++first) {
            for (int second = first; second < 32; ++second) {
                SCOPED_TRACE("codeword " + std::to_string(place.index) + ", bits " +
                             std::to_string(first) + " and " + std::to_string(second));
                const std::uint32_t pattern = (1u << first) | (1u << second);
                const std::vector<messages::PocsagMessage> messages =
                    ReceivePocsag(AudioWithErrors(codewords, place.index, pattern), 8000, 512);
                ExpectCalls(messages, calls, 2400, false);
                if (messages.size() != 1) return;
                std::vector<int> expected(5, 0);
                if (place.inCall >= 0)
                    expected[static_cast<std::size_t>(place.inCall)] = first == second ? 1 : 2;
                EXPECT_EQ(messages[0].codewordErrors, expected);
            }
        }
    }
}

TEST(PocsagReceiver, CorrectsTwoErrorsInEveryCodewordAtOnce) {
    const std::vector<std::uint32_t> clean = PocsagCodewords(kControlCentreCalls);
    std::vector<std::uint32_t> codewords = clean;
    for (std::size_t i = 0; i < codewords.size(); ++i) {
        codewords[i] ^= (1u << (i % 32)) | (1u << ((i * 7 + 3) % 32));
    }
    const std::vector<messages::PocsagMessage> messages =
        ReceivePocsag(PocsagAudio(codewords, 1200, 22050, true), 22050, 1024);
    ExpectCalls(messages, kControlCentreCalls, 1200, true);
    for (const messages::PocsagMessage& message : messages) {
        for (const int errors : message.codewordErrors) EXPECT_EQ(errors, 2);
    }
}

TEST(PocsagReceiver, RejectsWhatItCannotCorrect) {
    const std::vector<messages::PocsagCall> calls{{1234561, 2, Type::kAlphanumeric, "Probealarm"},
                                                  {2000003, 1, Type::kToneOnly, ""}};
    const std::vector<std::uint32_t> codewords = PocsagCodewords(calls);
    const std::uint32_t threeBits = 0x80000101;
    // Three wrong bits in the first address: that call is gone, the next one still arrives.
    std::vector<messages::PocsagMessage> messages =
        ReceivePocsag(AudioWithErrors(codewords, 3, threeBits), 8000, 700);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].ric, 2000003u);
    // Three wrong bits in a message codeword: the call is handed out as incomplete.
    messages = ReceivePocsag(AudioWithErrors(codewords, 5, threeBits), 8000, 700);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].ric, 1234561u);
    EXPECT_FALSE(messages[0].complete);
    EXPECT_TRUE(messages[1].complete);
    // Three wrong bits in the only sync codeword: nothing is taken for a transmission.
    messages = ReceivePocsag(AudioWithErrors(codewords, 0, threeBits), 8000, 700);
    EXPECT_TRUE(messages.empty());
}

// Noise read in a transmission corrects to a call a quarter of the time, most often as a
// tone-only call whose address needed two corrections, or cuts a call short where the
// transmission breaks off. Such calls are handed out, but as not valid.
TEST(PocsagReceiver, CallsInDoubtAreNotValid) {
    const std::vector<messages::PocsagCall> calls{{1234561, 2, Type::kAlphanumeric, "Probealarm"},
                                                  {2000003, 1, Type::kToneOnly, ""}};
    const std::vector<std::uint32_t> codewords = PocsagCodewords(calls);
    const auto at = [&](std::uint32_t codeword) {
        return static_cast<std::size_t>(std::find(codewords.begin(), codewords.end(), codeword) -
                                        codewords.begin());
    };
    const std::size_t first = at(telegram::MakePocsagAddressCodeword(1234561, 2));
    const std::size_t second = at(telegram::MakePocsagAddressCodeword(2000003, 1));
    ASSERT_LT(second, codewords.size());
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, std::uint32_t>> errors;  // codeword, bits flipped
        bool firstValid;
        bool secondValid;
    };
    const std::uint32_t oneBit = 0x00010000, twoBits = 0x40000002;
    const Case cases[] = {
        {"clean", {}, true, true},
        {"tone-only address one bit wrong", {{second, oneBit}}, true, true},
        {"tone-only address two bits wrong", {{second, twoBits}}, true, false},
        {"address two bits wrong, message clean", {{first, twoBits}}, true, true},
        {"address two bits wrong, no message codeword clean",
         {{first, twoBits},
          {first + 1, oneBit},
          {first + 2, oneBit},
          {first + 3, twoBits},
          {first + 4, oneBit}},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> sent = codewords;
        for (const auto& [index, bits] : c.errors) sent[index] ^= bits;
        const std::vector<messages::PocsagMessage> messages =
            ReceivePocsag(PocsagAudio(sent, 1200, 8000, false), 8000, 512);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].Valid(), c.firstValid);
        EXPECT_EQ(messages[1].Valid(), c.secondValid);
        EXPECT_TRUE(messages[0].complete);
    }

    // A call whose message runs into the next batch, whose sync codeword is lost: the
    // transmission breaks off there, and the call with it.
    std::vector<std::uint32_t> longCall = PocsagCodewords({kControlCentreCalls[0]});
    ASSERT_GT(longCall.size(), air::kPocsagCodewordsPerBatch + 2);
    longCall[air::kPocsagCodewordsPerBatch + 1] ^= 0x80000101;
    const std::vector<messages::PocsagMessage> cut =
        ReceivePocsag(PocsagAudio(longCall, 1200, 8000, false), 8000, 512);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_FALSE(cut[0].Valid());
}

// Words read after the bit clock has slipped are noise, and a quarter of them lie within
// 2 bits of a codeword. A second codeword beyond correction in a batch is taken for such a
// slip: the rest of the batch is not trusted, even where it corrects to a call, and reading
// starts again at the next sync codeword found afresh.
TEST(PocsagReceiver, DropsTheRestOfABatchAtItsSecondCodewordBeyondCorrection) {
    const std::uint32_t threeBits = 0x80000101;
    // Frame 1 holds the first call (codewords 3, 4), frame 3 the second (7), frame 5 the
    // third (11, 12); idle codewords between.
    const std::vector<messages::PocsagCall> calls{{1234561, 2, Type::kNumeric, "112"},
                                                  {1234563, 1, Type::kToneOnly, ""},
                                                  {2000005, 0, Type::kNumeric, "4711"}};
    const std::vector<std::uint32_t> clean = PocsagCodewords(calls);
    std::vector<std::uint32_t> damaged = clean;
    damaged[9] ^= threeBits;
    damaged[10] ^= threeBits;
    std::vector<float> audio = PocsagAudio(damaged, 1200, 8000, false);
    audio.resize(audio.size() + 8000, 0.0f);
    const std::vector<float> again = PocsagAudio(clean, 1200, 8000, false);
    audio.insert(audio.end(), again.begin(), again.end());
    const std::vector<messages::PocsagMessage> messages = ReceivePocsag(audio, 8000, 333);
    ASSERT_EQ(messages.size(), 5u);
    ExpectCalls({messages[0], messages[1]}, {calls[0], calls[1]}, 1200, false);
    ExpectCalls({messages[2], messages[3], messages[4]}, calls, 1200, false);
}

TEST(PocsagReceiver, ReadsAcrossBatchesAndStopsAtTheTransmissionEnd) {
    const std::vector<messages::PocsagCall> calls{{6, 0, Type::kAlphanumeric, std::string(80, 'x')},
                                                  {3, 1, Type::kNumeric, "12345678901234567890"}};
    std::vector<float> audio = PocsagAudio(PocsagCodewords(calls), 512, 22050, false);
    // Noise-free silence after the end, then the same transmission again.
    audio.resize(audio.size() + 22050, 0.0f);
    const std::vector<float> again = audio;
    audio.insert(audio.end(), again.begin(), again.end());
    const std::vector<messages::PocsagMessage> messages = ReceivePocsag(audio, 22050, 10000);
    ASSERT_EQ(messages.size(), 4u);
    ExpectCalls({messages[0], messages[1]}, calls, 512, false);
    ExpectCalls({messages[2], messages[3]}, calls, 512, false);
}

// A receiver's discriminator: the level lower, an offset, and noise. The standard deviation
// 0.25 against a level of 0.5 leaves about one wrong bit in 600 at the sample rate, which
// the bit integration and the correction have to carry.
TEST(PocsagReceiver, ReadsThroughOffsetAndNoise) {
    const std::vector<std::uint32_t> codewords = PocsagCodewords(kControlCentreCalls);
    std::mt19937 random(12);
    std::normal_distribution<float> noise(0.0f, 0.25f);
    for (const int bitRate : air::kPocsagBitRates) {
        for (const bool inverted : {false, true}) {
            SCOPED_TRACE(std::to_string(bitRate) + (inverted ? " inverted" : ""));
            std::vector<float> audio = PocsagAudio(codewords, bitRate, 22050, inverted);
            for (float& sample : audio) sample = 0.5f * sample + 0.2f + noise(random);
            ExpectCalls(ReceivePocsag(audio, 22050, 2048), kControlCentreCalls, bitRate, inverted);
        }
    }
}

TEST(PocsagReceiver, FindsNothingInNoiseAndSilence) {
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    std::vector<float> audio(10 * 22050);
    for (float& sample : audio) sample = noise(random);
    audio.resize(audio.size() + 22050, 0.0f);
    EXPECT_TRUE(ReceivePocsag(audio, 22050, 4096).empty());
}

}  // namespace

}  // namespace quorvel
