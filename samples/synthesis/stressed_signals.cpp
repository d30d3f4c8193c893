#include "samples/synthesis/stressed_signals.h"

#include <algorithm>
#include <cmath>

#include "air/alarm_call_timing.h"
#include "air/fms_air_format.h"
#include "samples/synthesis/fms_bit_stream.h"
#include "samples/synthesis/signal_builder.h"
#include "samples/synthesis/signal_finish.h"

namespace quorvel::samples::synthesis {

namespace {

// The panel's call lasts one second, the pause filling what the tones leave.
constexpr double kPanelCallSeconds = 1.0;

double OffsetFactor(const StressSettings& stress) { return 1.0 + stress.offsetPercent / 100.0; }

// The upper tone's share of the louder tone's level.
double TwistRatio(const StressSettings& stress) { return std::pow(10.0, stress.twistDb / 20.0); }

void AppendSequence(SignalBuilder& signal, const FiveToneCallPlan& plan, double factor) {
    for (const std::int32_t tone : plan.digits) {
        const double hertz = plan.standard->toneHertz[static_cast<std::size_t>(tone)] * factor;
        signal.AppendTone(hertz, 1.0, plan.standard->toneSeconds);
    }
}

}  // namespace

Result<std::vector<std::uint8_t>> SynthesizeTelegrams(const air::TelegramBuffer& buffer,
                                                      int frameCount, bool locationFollowUp,
                                                      const StressSettings& stress) {
    FmsBitStream stream = MakeFmsBitStream(
        buffer, frameCount, locationFollowUp,
        static_cast<std::size_t>(stress.bitSyncOnes.value_or(air::kFmsBitSyncOnes)));
    if (!FlipFrameBits(stream, static_cast<std::size_t>(stress.flippedBits), stress.flipSeed)) {
        return Error{
            "--flip-bits " + std::to_string(stress.flippedBits) + " is more than the frames' " +
            std::to_string(SoundingFrameBits(buffer, frameCount, locationFollowUp)) + " bits"};
    }
    // The louder of the two tones keeps the level.
    const double ratio = TwistRatio(stress);
    const double mark = ratio > 1.0 ? 1.0 / ratio : 1.0;
    const double space = ratio > 1.0 ? 1.0 : ratio;
    SignalBuilder signal;
    signal.AppendFsk(stream.bits, air::kFmsBitsPerSecond * OffsetFactor(stress), air::kFmsMarkHertz,
                     mark, air::kFmsSpaceHertz, space);
    return FinishSignal(signal, PeakSteps(stress.levelDbfs, kPanelFskSteps, stress.sampleBits),
                        stress.snrDb, stress.noiseSeed, stress.sampleBits);
}

std::size_t SoundingFrameBits(const air::TelegramBuffer& buffer, int frameCount,
                              bool locationFollowUp) {
    const FmsBitStream stream =
        MakeFmsBitStream(buffer, frameCount, locationFollowUp, air::kFmsBitSyncOnes);
    return static_cast<std::size_t>(
        std::count_if(stream.bits.begin() + static_cast<std::ptrdiff_t>(stream.firstFrameBit),
                      stream.bits.end(), [](int bit) { return bit != kSilentBit; }));
}

std::vector<std::uint8_t> SynthesizeFiveToneCall(const FiveToneCallPlan& plan,
                                                 const StressSettings& stress) {
    const double factor = OffsetFactor(stress);
    const double sequenceSeconds =
        static_cast<double>(plan.digits.size()) * plan.standard->toneSeconds;
    SignalBuilder signal;
    if (plan.onAir) signal.AppendSilence(air::kCallLeadInSeconds);
    AppendSequence(signal, plan, factor);
    if (plan.onAir || plan.siren) {
        signal.AppendSilence(air::kCallPauseSeconds);
        AppendSequence(signal, plan, factor);
    } else {
        signal.AppendSilence(kPanelCallSeconds - sequenceSeconds);
    }
    if (plan.siren) {
        // Two tones of equal level added, their sum at the call's peak.
        const double ratio = TwistRatio(stress);
        signal.AppendDoubleTone(air::kSirenBaseHertz * factor, 1.0 / (1.0 + ratio),
                                plan.siren->upperHertz * factor, ratio / (1.0 + ratio),
                                air::kSirenToneSeconds);
    }
    if (plan.onAir) signal.AppendSilence(air::kCallTailSeconds);
    return FinishSignal(signal, PeakSteps(stress.levelDbfs, kPanelToneSteps, stress.sampleBits),
                        stress.snrDb, stress.noiseSeed, stress.sampleBits);
}

}  // namespace quorvel::samples::synthesis
