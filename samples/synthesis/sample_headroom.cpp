#include "samples/synthesis/sample_headroom.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "samples/synthesis/signal_finish.h"

namespace quorvel::samples::synthesis::sample_headroom {
namespace {

// A rounded value beyond these distances from the zero line 128 is held at 0 or 255.
constexpr double kUpperRoom = 127.5;
constexpr double kLowerRoom = 128.5;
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

double LevelDbfs(double peakSteps) { return 20.0 * std::log10(peakSteps / kFullScaleSteps); }

std::string Decibels(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Highest level in dBFS at which noise `snrDb` below the signal clips no more than allowed.
double HighestLevelFor(Waveform waveform, double snrDb) {
    double low = -60.0;
    double high = 0.0;
    for (int step = 0; step < 40; ++step) {
        const double middle = (low + high) / 2.0;
        const double peak = kFullScaleSteps * std::pow(10.0, middle / 20.0);
        (ClippedFraction(waveform, peak, snrDb) > kMostClippedFraction ? high : low) = middle;
    }
    return std::floor(low * 10.0) / 10.0;
}

}  // namespace

double LowestLevelDbfs(Waveform waveform) {
    return LevelDbfs(waveform == Waveform::kSquare ? 0.5 : 1.0);
}

double HighestSnrDb(Waveform waveform, double peakSteps) {
    // The signal's power against the rounding's twelfth of a step squared.
    return 10.0 * std::log10(12.0 * UnitPower(waveform) * peakSteps * peakSteps);
}

double ClippedFraction(Waveform waveform, double peakSteps, double snrDb) {
    const std::vector<double> values = PeakValues(waveform);
    const double power = UnitPower(waveform) * peakSteps * peakSteps;
    const double spread = std::sqrt(2.0 * power / std::pow(10.0, snrDb / 10.0));
    double clipped = 0.0;
    for (const double unit : values) {
        const double x = peakSteps * unit;
        clipped += 0.5 * std::erfc((kUpperRoom - x) / spread);
        clipped += 0.5 * std::erfc((kLowerRoom + x) / spread);
    }
    return clipped / static_cast<double>(values.size());
}

Result<void> CheckHeadroom(Waveform waveform, const std::optional<double>& levelDbfs,
                           double defaultPeakSteps, const std::optional<double>& snrDb) {
    const double peak = PeakSteps(levelDbfs, defaultPeakSteps);
    const std::string level = Decibels(LevelDbfs(peak));
    if (levelDbfs && *levelDbfs < LowestLevelDbfs(waveform)) {
        return Error{"--level " + level + " is below " + Decibels(LowestLevelDbfs(waveform)) +
                     " dBFS, the lowest level 8-bit samples carry"};
    }
    if (!snrDb) return {};
    if (*snrDb > HighestSnrDb(waveform, peak)) {
        return Error{"--snr " + Decibels(*snrDb) + " at " + level + " dBFS is above the " +
                     Decibels(HighestSnrDb(waveform, peak)) +
                     " dB that 8-bit samples carry at that level; raise the level"};
    }
    const double clipped = ClippedFraction(waveform, peak, *snrDb);
    if (clipped > kMostClippedFraction) {
        return Error{"--snr " + Decibels(*snrDb) + " at " + level + " dBFS would clip " +
                     Decibels(100.0 * clipped) + " % of the samples; at most --level " +
                     Decibels(HighestLevelFor(waveform, *snrDb)) + " fits"};
    }
    return {};
}

}  // namespace quorvel::samples::synthesis::sample_headroom
