#include "samples/synthesis/sample_headroom.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "samples/synthesis/signal_finish.h"

namespace quorvel::samples::synthesis::sample_headroom {
namespace {

// A rounded value beyond half a step past the full scale (1.5 steps below, where the
// formats have one step more: 0 in 8 bits, -32768 in 16) is held at the limit.
double UpperRoom(int sampleBits) { return FullScaleSteps(sampleBits) + 0.5; }
double LowerRoom(int sampleBits) { return FullScaleSteps(sampleBits) + 1.5; }
constexpr int kPhases = 360;

std::vector<double> SineValues() {
    std::vector<double> values;
    for (int n = 0; n < kPhases; ++n) {
        values.push_back(std::sin(2.0 * std::numbers::pi * (n + 0.5) / kPhases));
    }
    return values;
}

// The values that clip: a call's tones sound at the full peak in every waveform with tones.
std::vector<double> PeakValues(Waveform waveform) {
    if (waveform == Waveform::kSquare) return {1.0, -1.0};
    return SineValues();
}

// Mean square of the signal of peak 1, which sets the noise.
double UnitPower(Waveform waveform) {
    switch (waveform) {
        case Waveform::kSquare: return 1.0;
        case Waveform::kSirenCall:
            return 0.25;  // two tones of half the peak each; the call's tones only add to it
        case Waveform::kSine: break;
    }
    return 0.5;
}

double LevelDbfs(double peakSteps, int sampleBits) {
    return 20.0 * std::log10(peakSteps / FullScaleSteps(sampleBits));
}

std::string Width(int sampleBits) { return std::to_string(sampleBits) + "-bit samples"; }

std::string Decibels(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Highest level in dBFS at which noise `snrDb` below the signal clips no more than allowed.
double HighestLevelFor(Waveform waveform, double snrDb, int sampleBits) {
    double low = -60.0;
    double high = 0.0;
    for (int step = 0; step < 40; ++step) {
        const double middle = (low + high) / 2.0;
        const double peak = FullScaleSteps(sampleBits) * std::pow(10.0, middle / 20.0);
        (ClippedFraction(waveform, peak, snrDb, sampleBits) > kMostClippedFraction ? high : low) =
            middle;
    }
    return std::floor(low * 10.0) / 10.0;
}

}  // namespace

double LowestLevelDbfs(Waveform waveform, int sampleBits) {
    return LevelDbfs(waveform == Waveform::kSquare ? 0.5 : 1.0, sampleBits);
}

double HighestSnrDb(Waveform waveform, double peakSteps) {
    // The signal's power against the rounding's twelfth of a step squared, less what keeps the
    // rounding's share of the noise small enough.
    const double roundingSnrDb =
        10.0 * std::log10(12.0 * UnitPower(waveform) * peakSteps * peakSteps);
    return roundingSnrDb + 10.0 * std::log10(std::pow(10.0, kMostSnrShortfallDb / 10.0) - 1.0);
}

double ClippedFraction(Waveform waveform, double peakSteps, double snrDb, int sampleBits) {
    const std::vector<double> values = PeakValues(waveform);
    const double power = UnitPower(waveform) * peakSteps * peakSteps;
    const double spread = std::sqrt(2.0 * power / std::pow(10.0, snrDb / 10.0));
    double clipped = 0.0;
    for (const double unit : values) {
        const double x = peakSteps * unit;
        clipped += 0.5 * std::erfc((UpperRoom(sampleBits) - x) / spread);
        clipped += 0.5 * std::erfc((LowerRoom(sampleBits) + x) / spread);
    }
    return clipped / static_cast<double>(values.size());
}

Result<void> CheckHeadroom(Waveform waveform, const std::optional<double>& levelDbfs,
                           double panelSteps, const std::optional<double>& snrDb, int sampleBits) {
    const double peak = PeakSteps(levelDbfs, panelSteps, sampleBits);
    const std::string level = Decibels(LevelDbfs(peak, sampleBits));
    const bool narrow = sampleBits != kWideSampleBits;
    if (levelDbfs && *levelDbfs < LowestLevelDbfs(waveform, sampleBits)) {
        return Error{"--level " + level + " is below " +
                     Decibels(LowestLevelDbfs(waveform, sampleBits)) + " dBFS, the lowest level " +
                     Width(sampleBits) + " carry" +
                     (narrow ? "; --bits 16 carries down to " +
                                   Decibels(LowestLevelDbfs(waveform, kWideSampleBits)) + " dBFS"
                             : std::string())};
    }
    if (!snrDb) return {};
    if (*snrDb > HighestSnrDb(waveform, peak)) {
        const double widePeak = PeakSteps(levelDbfs, panelSteps, kWideSampleBits);
        const bool wideCarries = narrow && *snrDb <= HighestSnrDb(waveform, widePeak);
        return Error{
            "--snr " + Decibels(*snrDb) + " at " + level + " dBFS is above the " +
            Decibels(HighestSnrDb(waveform, peak)) + " dB that " + Width(sampleBits) +
            " carry at that level (their rounding adds noise); " +
            (wideCarries ? "--bits 16 carries up to " + Decibels(HighestSnrDb(waveform, widePeak)) +
                               " dB there"
                         : std::string("raise the level")) +
            (narrow && !wideCarries
                 ? " (--bits 16 carries " + Decibels(HighestSnrDb(waveform, widePeak)) + " dB)"
                 : std::string())};
    }
    // Clipping is at the full scale whatever the width: only a lower level helps.
    const double clipped = ClippedFraction(waveform, peak, *snrDb, sampleBits);
    if (clipped > kMostClippedFraction) {
        return Error{"--snr " + Decibels(*snrDb) + " at " + level + " dBFS would clip " +
                     Decibels(100.0 * clipped) + " % of the samples; at most --level " +
                     Decibels(HighestLevelFor(waveform, *snrDb, sampleBits)) + " fits"};
    }
    return {};
}

}  // namespace quorvel::samples::synthesis::sample_headroom
