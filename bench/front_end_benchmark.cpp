// The two stages every sample passes through first: the decimator (22050 or 44100 Hz down to
// the stages' 11025 Hz) and the FSK discriminator at 11025 Hz. The counter "audio/decoding"
// is seconds of audio per second of work, for a minute of noise with FSK bursts, fed in the
// chunks a pipe delivers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "decimator.h"
#include "fsk_discriminator.h"

namespace {

constexpr double kSeconds = 60.0;
constexpr double kStageRate = 11025.0;
constexpr std::size_t kChunk = 4096;

std::vector<float> Recording(double rate) {
    std::mt19937 engine(1);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    std::vector<float> samples(static_cast<std::size_t>(kSeconds * rate));
    double phase = 0.0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        const double hertz = std::fmod(t * 1200.0, 2.0) < 1.0 ? 1200.0 : 1800.0;
        phase += 2.0 * std::numbers::pi * hertz / rate;
        samples[n] = noise(engine) + 0.3f * static_cast<float>(std::sin(phase));
    }
    return samples;
}

void SetRate(benchmark::State& state) {
    state.counters["audio/decoding"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Decimator(benchmark::State& state) {
    const auto factor = static_cast<unsigned>(state.range(0));
    const std::vector<float> samples = Recording(kStageRate * factor);
    std::vector<float> output;
    for (auto _ : state) {
        Decimator decimator(factor);
        const std::span<const float> all(samples);
        for (std::size_t first = 0; first < all.size(); first += kChunk) {
            output.clear();
            decimator.Feed(all.subspan(first, std::min(kChunk, all.size() - first)), output);
            benchmark::DoNotOptimize(output.data());
        }
        decimator.Finish(output);
    }
    SetRate(state);
}
BENCHMARK(BM_Decimator)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_FskDiscriminator(benchmark::State& state) {
    const std::vector<float> samples = Recording(kStageRate);
    for (auto _ : state) {
        FskDiscriminator discriminator(kStageRate);
        FskSoftSignal signal;
        const std::span<const float> all(samples);
        for (std::size_t first = 0; first < all.size(); first += kChunk) {
            discriminator.Feed(all.subspan(first, std::min(kChunk, all.size() - first)), signal);
            // The FMS stage forgets what lies behind its window in the same way.
            signal.soft.DropBefore(signal.soft.End());
            signal.level.DropBefore(signal.level.End());
        }
        discriminator.Finish(signal);
        benchmark::DoNotOptimize(signal.soft.End());
    }
    SetRate(state);
}
BENCHMARK(BM_FskDiscriminator)->Unit(benchmark::kMillisecond);

}  // namespace
