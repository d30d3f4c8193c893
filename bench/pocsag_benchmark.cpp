// What the POCSAG receiver costs where most of a channel's audio holds no call: the counter
// "audio/decoding" is seconds of audio per second of receiving, for a minute of noise with
// a burst of FSK tones every two seconds, at the rate the decoder's stages run at.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "receive/pocsag/pocsag_receiver.h"

namespace {

constexpr double kSeconds = 60.0;
constexpr double kSamplesPerSecond = 11025.0;
constexpr std::size_t kChunk = 2048;

std::vector<float> NoiseWithTones() {
    std::mt19937 engine(7);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> samples(static_cast<std::size_t>(kSeconds * kSamplesPerSecond));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double t = static_cast<double>(n) / kSamplesPerSecond;
        const double hertz = std::fmod(t, 2.0) < 0.05 ? 1200.0 : 1800.0;
        const bool sounding = std::fmod(t, 2.0) < 0.1;
        const double tone = sounding ? 0.4 * std::sin(2.0 * std::numbers::pi * hertz * t) : 0.0;
        samples[n] = noise(engine) + static_cast<float>(tone);
    }
    return samples;
}

void BM_PocsagReceiver(benchmark::State& state) {
    const std::vector<float> samples = NoiseWithTones();
    for (auto _ : state) {
        quorvel::receive::pocsag::PocsagReceiver receiver(kSamplesPerSecond);
        const std::span<const float> all(samples);
        for (std::size_t first = 0; first < all.size(); first += kChunk) {
            receiver.Feed(all.subspan(first, std::min(kChunk, all.size() - first)));
            benchmark::DoNotOptimize(receiver.TakeMessages());
        }
        receiver.Finish();
        benchmark::DoNotOptimize(receiver.TakeMessages());
    }
    state.counters["audio/decoding"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PocsagReceiver)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
