#include <gtest/gtest.h>

#include <string>

#include "receive/tones/double_tone_detector.h"
#include "samples/synthesis/signal_builder.h"
#include "samples/synthesis/signal_finish.h"
#include "samples/synthesis/stressed_signals.h"
#include "tests/support/test_signals.h"

namespace quorvel {

namespace {

std::vector<messages::SirenTone> Detect(const receive::stages::DecoderAudio& audio,
                                        std::size_t chunk = 4096) {
    receive::tones::DoubleToneDetector detector(audio.samplesPerSecond);
    std::vector<messages::DecodedMessage> messages;
    for (std::size_t i = 0; i < audio.samples.size(); i += chunk) {
        const std::size_t count = std::min(chunk, audio.samples.size() - i);
        detector.Feed(std::span<const float>(audio.samples.data() + i, count));
        const std::size_t before = messages.size();
        detector.TakeMessages(messages);
        // A tone is handed out once it has ended, and never one that starts before what the
        // stage said was settled.
        for (std::size_t m = before; m < messages.size(); ++m) {
            EXPECT_LE(messages::StartSeconds(messages[m]) +
                          std::get<messages::SirenTone>(messages[m]).durationSeconds,
                      static_cast<double>(i + count) / audio.samplesPerSecond);
        }
        // To a nanosecond: 32-bit x87 keeps the quotient's excess precision on one side only.
        EXPECT_LE(detector.SettledSeconds(),
                  static_cast<double>(i + count) / audio.samplesPerSecond + 1e-9);
    }
    detector.Finish();
    detector.TakeMessages(messages);
    std::vector<messages::SirenTone> tones;
    for (const messages::DecodedMessage& message : messages)
        tones.push_back(std::get<messages::SirenTone>(message));
    return tones;
}

std::vector<std::uint8_t> SirenCall(const air::SirenKind& kind,
                                    const samples::synthesis::StressSettings& stress = {}) {
    samples::synthesis::FiveToneCallPlan plan;
    plan.digits = {7, 1, air::kRepeatTone, 2, 3};
    plan.siren = &kind;
    return samples::synthesis::SynthesizeFiveToneCall(plan, stress);
}

struct ChannelCase {
    std::string name;
    Channel channel;
    std::size_t chunk;
    std::size_t kindStep;  // every kind, or every other
};

// The kinds through recorders of several rates, clocks off by 0.5 % and noise down to 0 dB,
// fed in chunks of any size: one double tone of that kind, right after the repeat, lasting 5 s.
TEST(DoubleToneDetector, EveryKindThroughTheChannel) {
    const ChannelCase channels[] = {
        {"clean", {44100.0, 0.0, 99.0, 0.1, 1}, 4096, 1},
        {"22050Hz-noisy", {22050.0, 0.0, 6.0, 0.1, 2}, 1, 2},
        {"8000Hz-clock-fast", {8000.0, 0.005, 15.0, 0.1, 3}, 777, 1},
        {"48000Hz-clock-slow", {48000.0, -0.005, 0.0, 0.1, 4}, 100000, 2},
    };
    for (const ChannelCase& c : channels) {
        for (std::size_t k = 0; k < air::kSirenKinds.size(); k += c.kindStep) {
            const air::SirenKind& kind = air::kSirenKinds[k];
            SCOPED_TRACE(c.name + " " + kind.name);
            const std::vector<messages::SirenTone> tones =
                Detect(Record(SirenCall(kind), c.channel), c.chunk);
            ASSERT_EQ(tones.size(), 1u);
            EXPECT_EQ(tones[0].kind, &kind);
            EXPECT_NEAR(tones[0].startSeconds, 0.1 + 1.3, 0.05);
            EXPECT_NEAR(tones[0].durationSeconds, air::kSirenToneSeconds, 0.1);
            EXPECT_TRUE(tones[0].Valid());
        }
    }
}

struct ToneCase {
    const char* name;
    double lowerHertz;
    double upperHertz;
    double seconds;
    std::size_t expected;  // double tones reported
    bool valid;
};

// What counts: both tones within a receiver's tolerance (675 +- 6 Hz, 1240 +- 10 Hz,
// 825 +- 6 Hz), long enough to be reported, and valid once a receiver would respond (from
// 1.5 s on). Each tone is measured to 0.1 Hz, the start and the duration to 10 ms.
TEST(DoubleToneDetector, TolerancesAndDurations) {
    const ToneCase cases[] = {
        {"675-1240", 675.0, 1240.0, 2.0, 1, true},  {"675+5Hz", 680.0, 1240.0, 2.0, 1, true},
        {"675-7Hz", 668.0, 1240.0, 2.0, 1, false},  {"660-1240", 660.0, 1240.0, 5.0, 1, false},
        {"1240-9Hz", 675.0, 1231.0, 2.0, 1, true},  {"1240+11Hz", 675.0, 1251.0, 2.0, 1, false},
        {"825+5Hz", 675.0, 830.0, 2.0, 1, true},    {"825-7Hz", 675.0, 818.0, 2.0, 1, false},
        {"1860+14Hz", 675.0, 1874.0, 2.0, 1, true}, {"2280-20Hz", 675.0, 2260.0, 2.0, 1, false},
        {"675+40Hz", 715.0, 1240.0, 2.0, 0, false}, {"1240+60Hz", 675.0, 1300.0, 2.0, 0, false},
        {"1.7s", 675.0, 825.0, 1.7, 1, true},       {"1.55s", 675.0, 1240.0, 1.55, 1, true},
        {"1.45s", 675.0, 1240.0, 1.45, 1, false},   {"1.2s", 675.0, 825.0, 1.2, 1, false},
        {"0.5s", 675.0, 825.0, 0.5, 0, false},      {"675-alone", 675.0, 675.0, 2.0, 0, false},
    };
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(c.name);
        samples::synthesis::SignalBuilder builder;
        builder.AppendSilence(0.2);
        builder.AppendDoubleTone(c.lowerHertz, 0.5, c.upperHertz, 0.5, c.seconds);
        builder.AppendSilence(0.2);
        const std::vector<messages::SirenTone> tones = Detect(
            Record(samples::synthesis::FinishSignal(builder, 100.0, std::nullopt, 1, 8), {}));
        ASSERT_EQ(tones.size(), c.expected);
        if (c.expected == 0) continue;
        EXPECT_NEAR(tones[0].base.hertz, c.lowerHertz, 0.1);
        EXPECT_NEAR(tones[0].upper.hertz, c.upperHertz, 0.1);
        EXPECT_NEAR(tones[0].startSeconds, 0.2 + Channel{}.padSeconds, 0.010);
        EXPECT_NEAR(tones[0].durationSeconds, c.seconds, 0.010);
        EXPECT_EQ(tones[0].Valid(), c.valid);
    }
}

// Two kinds one after the other are two double tones; a twisted tone still counts.
TEST(DoubleToneDetector, KindsInTurnAndTwist) {
    samples::synthesis::SignalBuilder builder;
    builder.AppendDoubleTone(675.0, 0.5, 2280.0, 0.5, 2.5);
    builder.AppendDoubleTone(675.0, 0.5, 1010.0, 0.5, 2.5);
    builder.AppendDoubleTone(675.0, 0.75, 1860.0, 0.25, 2.5);  // -9.5 dB twist
    const std::vector<messages::SirenTone> tones =
        Detect(Record(samples::synthesis::FinishSignal(builder, 100.0, std::nullopt, 1, 8), {}));
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_STREQ(tones[0].kind->name, "warnung");
    EXPECT_STREQ(tones[1].kind->name, "entwarnung");
    EXPECT_STREQ(tones[2].kind->name, "probe");
    for (const messages::SirenTone& tone : tones) EXPECT_NEAR(tone.durationSeconds, 2.5, 0.1);
}

}  // namespace

}  // namespace quorvel
