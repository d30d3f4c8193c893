#include "tests/decoder/measured_signals.h"

#include <cmath>
#include <numbers>
#include <random>

#include "air/fms_air_format.h"

namespace quorvel {

namespace {

void AppendSilence(std::vector<double>& samples, double seconds, double rate) {
    samples.insert(samples.end(), static_cast<std::size_t>(seconds * rate), 0.0);
}

}  // namespace

std::vector<double> FskTelegram(const air::TelegramBuffer& telegrams, const FskFaults& faults,
                                double samplesPerSecond) {
    std::vector<int> bits(air::kFmsPreambleBits.begin(), air::kFmsPreambleBits.end());
    for (std::size_t bit = 0; bit < air::kFmsBitsPerFrame; ++bit)
        bits.push_back((telegrams[bit / 4] >> (bit % 4)) & 1);
    std::vector<double> samples;
    AppendSilence(samples, 0.1, samplesPerSecond);
    const double total = static_cast<double>(bits.size()) / faults.bitsPerSecond * samplesPerSecond;
    double phase = 0.0;
    for (std::size_t n = 0; static_cast<double>(n) < total; ++n) {
        const auto bit = static_cast<std::size_t>(static_cast<double>(n) / samplesPerSecond *
                                                  faults.bitsPerSecond);
        const bool one = bits[std::min(bit, bits.size() - 1)] == 1;
        samples.push_back((one ? faults.markAmplitude : faults.spaceAmplitude) * std::sin(phase));
        phase += 2.0 * std::numbers::pi * (one ? faults.markHertz : faults.spaceHertz) /
                 samplesPerSecond;
    }
    AppendSilence(samples, 0.1, samplesPerSecond);
    return samples;
}

std::vector<double> ToneSequence(const std::vector<double>& hertz, double toneSeconds,
                                 double samplesPerSecond) {
    std::vector<double> samples;
    AppendSilence(samples, 0.1, samplesPerSecond);
    double phase = 0.0;
    const auto toneSamples = static_cast<std::size_t>(std::lround(toneSeconds * samplesPerSecond));
    for (const double f : hertz) {
        for (std::size_t n = 0; n < toneSamples; ++n) {
            samples.push_back(0.5 * std::sin(phase));
            phase += 2.0 * std::numbers::pi * f / samplesPerSecond;
        }
    }
    AppendSilence(samples, 0.1, samplesPerSecond);
    return samples;
}

receive::stages::DecoderAudio WithNoise(const std::vector<double>& samples, double samplesPerSecond,
                                        double snrDb, unsigned seed) {
    double power = 0.0, sounding = 0.0;
    for (const double v : samples) {
        if (v != 0.0) {
            power += v * v;
            sounding += 1.0;
        }
    }
    const double sigma = std::sqrt(power / std::max(sounding, 1.0) / std::pow(10.0, snrDb / 10.0));
    std::mt19937 engine(seed);
    std::normal_distribution<double> gauss(0.0, sigma);
    receive::stages::DecoderAudio audio;
    audio.samplesPerSecond = samplesPerSecond;
    for (const double v : samples) audio.samples.push_back(static_cast<float>(v + gauss(engine)));
    return audio;
}

}  // namespace quorvel
