// Calls of every five-tone standard, made by the parametric synthesis, heard back by the
// five-tone stage told that standard and by the stages of every standard; and calls that end
// in a siren double tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <variant>

#include "receive/streaming_decoder.h"
#include "samples/synthesis/stressed_signals.h"
#include "tests/support/test_signals.h"
#include "tests/support/whole_recording_decode.h"

namespace quorvel {

namespace {

std::string ToneText(const air::ToneDigits& tones) {
    std::string text;
    for (const std::int32_t tone : tones)
        text.push_back(tone == air::kRepeatTone ? 'R' : static_cast<char>('0' + tone));
    return text;
}

std::vector<std::uint8_t> Call(const air::FiveToneStandard& standard, const air::ToneDigits& digits,
                               const air::SirenKind* siren = nullptr) {
    samples::synthesis::FiveToneCallPlan plan;
    plan.standard = &standard;
    plan.digits = digits;
    plan.siren = siren;
    return samples::synthesis::SynthesizeFiveToneCall(plan, {});
}

struct DigitsCase {
    air::ToneDigits digits;
    const char* tones;
    const char* resolved;
};

constexpr DigitsCase kDigitsCases[] = {
    {{1, 2, 3, 4, 5}, "12345", "12345"},
    {{1, air::kRepeatTone, 1, air::kRepeatTone, 1}, "1R1R1", "11111"},
    {{9, 0, air::kRepeatTone, 9, air::kRepeatTone}, "90R9R", "90099"},
    {{7, 1, 0, air::kRepeatTone, 0}, "710R0", "71000"},
    // ZVEI's 1270, 1530 and 2000 Hz lie within 20 Hz of CCIR's 3, 6 and 0: heard once only.
    {{3, 5, 8, 3, 5}, "35835", "35835"},
};

// Every standard through a recorder at 22050 Hz whose clock runs 0.3 % off, with noise at
// 15 dB: each call once, with its tones and digits.
TEST(FiveToneStandards, EveryStandardRoundTrips) {
    for (const air::FiveToneStandard& standard : air::kFiveToneStandards) {
        for (const DigitsCase& c : kDigitsCases) {
            SCOPED_TRACE(std::string(standard.name) + " " + c.tones);
            Channel channel;
            channel.samplesPerSecond = 22050.0;
            channel.clockOffset = 0.003;
            channel.snrDb = 15.0;
            const std::vector<messages::FiveToneCall> calls =
                DecodeFiveTone(Record(Call(standard, c.digits), channel), &standard);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(ToneText(calls[0].tones), c.tones);
            EXPECT_EQ(calls[0].digits, c.resolved);
            EXPECT_EQ(calls[0].standard, &standard);
            EXPECT_NEAR(calls[0].startSeconds, channel.padSeconds, 0.01);
            // Listening for every standard: the one sent is among those the call fits, with
            // the same reading.
            const std::vector<messages::FiveToneCall> unnamed =
                DecodeFiveTone(Record(Call(standard, c.digits), channel));
            ASSERT_EQ(unnamed.size(), 1u);
            std::vector<messages::FiveToneReading> readings = unnamed[0].alsoFits;
            readings.push_back({unnamed[0].standard, unnamed[0].tones, unnamed[0].digits});
            const auto sent = std::find_if(readings.begin(), readings.end(), [&](const auto& r) {
                return r.standard->toneHertz == standard.toneHertz &&
                       r.standard->toneSeconds == standard.toneSeconds;
            });
            ASSERT_NE(sent, readings.end());
            EXPECT_EQ(sent->digits, c.resolved);
        }
    }
}

// Listening for the wrong standard: other tones, or tones too long or too short, are not
// heard; where the sets share tones (DZVEI is ZVEI-1 shifted by one digit, with ZVEI-2's
// 970 Hz among them) the same tones read as other digits.
TEST(FiveToneStandards, AnotherStandardHeardAsItsOwnTonesOnly) {
    struct Case {
        const char* sent;
        const char* listened;
        const char* tones;  // as heard, empty for nothing
    };
    const Case cases[] = {
        {"CCIR", "ZVEI1", ""}, {"ZVEI1", "CCIR", ""},       {"EEA", "CCIR", ""},
        {"CCIR", "EEA", ""},   {"ZVEI1", "DZVEI", "23456"}, {"DZVEI", "ZVEI2", "R1234"},
    };
    auto named = [](const char* name) -> const air::FiveToneStandard& {
        for (const air::FiveToneStandard& standard : air::kFiveToneStandards) {
            if (std::string(name) == standard.name) return standard;
        }
        return air::kZvei1Standard;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sent) + " heard as " + c.listened);
        const std::vector<messages::FiveToneCall> calls =
            DecodeFiveTone(Record(Call(named(c.sent), {1, 2, 3, 4, 5}), {}), &named(c.listened));
        if (*c.tones == '\0') {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(ToneText(calls[0].tones), c.tones);
        }
    }
}

// A call whose last tone is a double tone's second tone (CCIR's 9 is 1860 Hz, the test alarm's
// tone) and the double tone right after the repeat: the call twice, then the double tone.
TEST(FiveToneStandards, CallEndingInTheSirensToneThenTheDoubleTone) {
    const air::FiveToneStandard& ccir = air::kFiveToneStandards[4];
    const air::SirenKind& probe = air::kSirenKinds[1];
    ASSERT_EQ(ccir.toneHertz[9], probe.upperHertz);
    const receive::stages::DecoderAudio audio = Record(Call(ccir, {1, 2, 3, 4, 9}, &probe), {});
    receive::StreamingDecoder decoder(44100, &ccir);
    decoder.Feed(std::span<const float>(audio.samples));
    decoder.Finish();
    const std::vector<messages::DecodedMessage> messages = decoder.TakeMessages();
    ASSERT_EQ(messages.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(std::holds_alternative<messages::FiveToneCall>(messages[i]));
        EXPECT_EQ(std::get<messages::FiveToneCall>(messages[i]).digits, "12349");
    }
    ASSERT_TRUE(std::holds_alternative<messages::SirenTone>(messages[2]));
    const messages::SirenTone& tone = std::get<messages::SirenTone>(messages[2]);
    EXPECT_EQ(tone.kind, &probe);
    EXPECT_NEAR(tone.startSeconds, 0.1 + 0.5 + 0.6 + 0.5, 0.05);
    EXPECT_NEAR(tone.durationSeconds, 5.0, 0.1);
}

}  // namespace

}  // namespace quorvel
