// What the tone stages cost: one five-tone block classified (20 ms of ZVEI-1 every 5 ms) and
// a minute of the siren double-tone detector, at the 11025 Hz the stages run at for the usual
// recording rates, on noise with tones in it now and then.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "receive/tones/double_tone_detector.h"
#include "receive/tones/tone_block_classifier.h"

namespace quorvel {

namespace {

constexpr double kStageRate = 11025.0;
constexpr std::size_t kChunk = 4096;  // what a pipe delivers at a time

// Noise, with a tone of the ZVEI-1 set or the siren's pair for 70 ms of every 300 ms.
std::vector<float> NoiseWithTones(double seconds) {
    std::mt19937 engine(7);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> samples(static_cast<std::size_t>(seconds * kStageRate));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double t = static_cast<double>(n) / kStageRate;
        const auto slot = static_cast<std::size_t>(t / 0.3);
        const bool sounding = std::fmod(t, 0.3) < 0.07;
        const double hertz = air::kZvei1ToneHertz[slot % air::kToneCount];
        const double tone = std::sin(2.0 * std::numbers::pi * hertz * t) +
                            (slot % 4 == 0 ? std::sin(2.0 * std::numbers::pi * 675.0 * t) : 0.0);
        samples[n] = noise(engine) + (sounding ? 0.3f * static_cast<float>(tone) : 0.0f);
    }
    return samples;
}

void BM_ToneBlockClassify(benchmark::State& state) {
    const std::vector<float> samples = NoiseWithTones(10.0);
    receive::tones::ToneBlockClassifier classifier(kStageRate, air::kZvei1Standard.toneHertz);
    const std::size_t blocks =
        (samples.size() - classifier.BlockSamples()) / classifier.HopSamples();
    std::size_t block = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(classifier.Classify(std::span(samples).subspan(
            block * classifier.HopSamples(), classifier.BlockSamples())));
        block = block + 1 == blocks ? 0 : block + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToneBlockClassify);

void BM_DoubleToneDetector(benchmark::State& state) {
    const std::vector<float> samples = NoiseWithTones(60.0);
    for (auto _ : state) {
        receive::tones::DoubleToneDetector detector(kStageRate);
        for (std::size_t first = 0; first < samples.size(); first += kChunk)
            detector.Feed(
                std::span(samples).subspan(first, std::min(kChunk, samples.size() - first)));
        detector.Finish();
        std::vector<messages::DecodedMessage> messages;
        detector.TakeMessages(messages);
        benchmark::DoNotOptimize(messages);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples.size()));
}
BENCHMARK(BM_DoubleToneDetector)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace quorvel
