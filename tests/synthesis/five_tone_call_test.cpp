#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "air/alarm_call_timing.h"
#include "air/siren_tones.h"
#include "samples/synthesis/stressed_signals.h"
#include "tests/support/signal_analysis.h"

namespace quorvel {

namespace {

constexpr double kRate = 44100.0;
const air::ToneDigits kDigits = {7, 1, air::kRepeatTone, 2, 3};

// Rounds to the nearest sample, because a product such as 0.07 * 44100 may come out just below the
// whole number 3087 and truncation would then lose a sample.
std::size_t At(double seconds) { return static_cast<std::size_t>(std::llround(seconds * kRate)); }

// The frequency of the tone between `from` and `to` seconds, its edges left out.
double MeasuredHertz(const std::vector<std::uint8_t>& samples, double from, double to,
                     double guess) {
    // About 0.9 ms at either end. A 70 ms tone keeps 3007 of its 3087 samples; a stretch must be
    // longer than 80 samples, or the unsigned count wraps.
    const std::size_t margin = 40;
    return PeakFrequency(Centred(samples, At(from) + margin, At(to) - At(from) - 2 * margin), guess,
                         guess * 0.03);
}

// Silence means exactly 128, with no tolerance. `to` is exclusive and must not lie past the end of
// the samples.
bool Silent(const std::vector<std::uint8_t>& samples, double from, double to) {
    for (std::size_t i = At(from); i < At(to); ++i) {
        if (samples[i] != 128) return false;
    }
    return true;
}

// The five tones of `plan` from `start` seconds on sound at the table's frequencies.
void ExpectSequence(const std::vector<std::uint8_t>& samples,
                    const samples::synthesis::FiveToneCallPlan& plan, double start,
                    double factor = 1.0) {
    const double length = plan.standard->toneSeconds;
    for (std::size_t p = 0; p < 5; ++p) {
        const double nominal =
            plan.standard->toneHertz[static_cast<std::size_t>(plan.digits[p])] * factor;
        const double from = start + static_cast<double>(p) * length;
        EXPECT_NEAR(MeasuredHertz(samples, from, from + length, nominal), nominal, 0.5)
            << plan.standard->name << " position " << p;
    }
}

// Without the on-air layout every standard's call fills one second as the panel's does: the
// five tones, then silence.
TEST(FiveToneCall, EveryStandardInThePanelsLayout) {
    for (const air::FiveToneStandard& standard : air::kFiveToneStandards) {
        samples::synthesis::FiveToneCallPlan plan;
        plan.standard = &standard;
        plan.digits = kDigits;
        const std::vector<std::uint8_t> samples =
            samples::synthesis::SynthesizeFiveToneCall(plan, {});
        ASSERT_EQ(samples.size(), 44100u) << standard.name;
        ExpectSequence(samples, plan, 0.0);
        EXPECT_TRUE(Silent(samples, 5 * standard.toneSeconds, 1.0)) << standard.name;
        EXPECT_NEAR(PeakDbfs(Centred(samples, 0, At(5 * standard.toneSeconds))),
                    20.0 * std::log10(100.0 / 127.0), 0.05);
    }
}

struct LayoutCase {
    const char* name;
    const air::SirenKind* siren;
    double seconds;
};

// Lead-in, sequence, pause, repeat, double tone, tail, each where the call's timing puts it.
TEST(FiveToneCall, OnAirLayout) {
    const LayoutCase cases[] = {
        {"call", nullptr, 0.6 + 0.35 + 0.6 + 0.35 + 0.07},
        {"siren", &air::kSirenKinds[0], 0.6 + 0.35 + 0.6 + 0.35 + 5.0 + 0.07}};
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        samples::synthesis::FiveToneCallPlan plan;
        plan.digits = kDigits;
        plan.onAir = true;
        plan.siren = c.siren;
        const std::vector<std::uint8_t> samples =
            samples::synthesis::SynthesizeFiveToneCall(plan, {});
        EXPECT_EQ(samples.size(), At(c.seconds));
        EXPECT_TRUE(Silent(samples, 0.0, air::kCallLeadInSeconds));
        ExpectSequence(samples, plan, 0.6);
        EXPECT_TRUE(Silent(samples, 0.95, 1.55));
        ExpectSequence(samples, plan, 1.55);
        EXPECT_TRUE(Silent(samples, c.seconds - air::kCallTailSeconds, c.seconds));
        EXPECT_EQ(LastSounding(samples) + 1, At(c.seconds - air::kCallTailSeconds));
    }
}

// Each kind: the double tone follows the repeat at once and lasts 5 s; its tones hold 675 Hz
// within 0.5 Hz and the second tone within 1 Hz, at equal levels whose sum is the call's peak.
TEST(FiveToneCall, SirenDoubleTones) {
    for (const air::SirenKind& kind : air::kSirenKinds) {
        SCOPED_TRACE(kind.name);
        samples::synthesis::FiveToneCallPlan plan;
        plan.digits = kDigits;
        plan.siren = &kind;
        const std::vector<std::uint8_t> samples =
            samples::synthesis::SynthesizeFiveToneCall(plan, {});
        const double repeatEnd = 0.35 + 0.6 + 0.35;
        ExpectSequence(samples, plan, 0.95);
        const double toneSeconds =
            static_cast<double>(LastSounding(samples) + 1) / kRate - repeatEnd;
        EXPECT_NEAR(toneSeconds, air::kSirenToneSeconds, air::kSirenToneToleranceSeconds);
        EXPECT_NEAR(toneSeconds, 5.0, 1.0 / kRate);
        const std::vector<double> middle = Centred(samples, At(repeatEnd + 2.0), At(0.5));
        EXPECT_NEAR(PeakFrequency(middle, air::kSirenBaseHertz, 3.0), 675.0, 0.5);
        EXPECT_NEAR(PeakFrequency(middle, kind.upperHertz, 3.0), kind.upperHertz, 1.0);
        EXPECT_NEAR(ToneAmplitude(middle, 675.0), ToneAmplitude(middle, kind.upperHertz), 0.5);
        EXPECT_NEAR(ToneAmplitude(middle, 675.0), 50.0, 0.5);
    }
}

TEST(FiveToneCall, OffsetMovesEveryTone) {
    for (const double percent : {-4.0, 1.5}) {
        SCOPED_TRACE(percent);
        samples::synthesis::FiveToneCallPlan plan;
        plan.digits = kDigits;
        plan.siren = &air::kSirenKinds[3];  // 675 + 825 Hz
        samples::synthesis::StressSettings stress;
        stress.offsetPercent = percent;
        const double factor = 1.0 + percent / 100.0;
        const std::vector<std::uint8_t> samples =
            samples::synthesis::SynthesizeFiveToneCall(plan, stress);
        ExpectSequence(samples, plan, 0.0, factor);
        const std::vector<double> middle = Centred(samples, At(3.0), At(1.0));
        EXPECT_NEAR(PeakFrequency(middle, 675.0 * factor, 3.0), 675.0 * factor, 0.5);
        EXPECT_NEAR(PeakFrequency(middle, 825.0 * factor, 3.0), 825.0 * factor, 0.5);
    }
}

TEST(FiveToneCall, LevelAndTwist) {
    samples::synthesis::FiveToneCallPlan plan;
    plan.digits = kDigits;
    plan.siren = &air::kSirenKinds[0];
    for (const double level : {-30.0, -12.0, -1.0}) {
        samples::synthesis::StressSettings stress;
        stress.levelDbfs = level;
        const std::vector<std::uint8_t> samples =
            samples::synthesis::SynthesizeFiveToneCall(plan, stress);
        EXPECT_NEAR(PeakDbfs(Centred(samples, 0, At(0.35))), level, 0.2) << level;
        EXPECT_NEAR(PeakDbfs(Centred(samples, At(2.0), At(1.0))), level, 0.2) << level;
    }
    for (const double twist : {-6.0, 3.0}) {
        samples::synthesis::StressSettings stress;
        stress.twistDb = twist;
        const std::vector<double> middle =
            Centred(samples::synthesis::SynthesizeFiveToneCall(plan, stress), At(3.0), At(1.0));
        EXPECT_NEAR(20.0 * std::log10(ToneAmplitude(middle, 1240.0) / ToneAmplitude(middle, 675.0)),
                    twist, 0.1);
    }
}

// The noise's power stands against the tones' power while they sound, not against the
// average over the call's pause, and covers the pause as well.
TEST(FiveToneCall, NoiseAgainstTheSoundingTones) {
    samples::synthesis::FiveToneCallPlan plan;
    plan.digits = kDigits;
    samples::synthesis::StressSettings stress;
    stress.snrDb = 10.0;
    const std::vector<std::uint8_t> samples =
        samples::synthesis::SynthesizeFiveToneCall(plan, stress);
    const double noisePower = MeanSquare(Centred(samples, At(0.4), At(0.6)));
    EXPECT_NEAR(10.0 * std::log10(100.0 * 100.0 / 2.0 / noisePower), 10.0, 0.3);
}

}  // namespace

}  // namespace quorvel
