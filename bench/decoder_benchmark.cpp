// How much faster than real time decode reads a recording: the counter "audio/decoding" is
// seconds of audio per second of decoding, for a minute of telegrams and calls in noise at
// the rates receivers record at, fed in the chunks a pipe delivers: with every family of
// signals, and (second argument 1) with FMS and five-tone calls alone. The same for the two
// stages every sample passes first: the decimator (down to the stages' 11025 Hz) and the FSK
// discriminator.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "receive/fms/fsk_discriminator.h"
#include "receive/stages/decimator.h"
#include "receive/streaming_decoder.h"

namespace {

constexpr double kSeconds = 60.0;
constexpr std::size_t kChunk = 4096;

// Noise with a burst of FSK tones every two seconds, enough to keep every stage busy.
std::vector<float> Recording(double rate) {
    std::mt19937 engine(1);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    std::vector<float> samples(static_cast<std::size_t>(kSeconds * rate));
    double phase = 0.0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        const bool sounding = std::fmod(t, 2.0) < 0.1;
        const double hertz = std::fmod(t * 1200.0, 2.0) < 1.0 ? 1200.0 : 1800.0;
        phase += 2.0 * std::numbers::pi * hertz / rate;
        samples[n] = noise(engine) + (sounding ? 0.3f * static_cast<float>(std::sin(phase)) : 0.0f);
    }
    return samples;
}

void SetAudioRate(benchmark::State& state) {
    state.counters["audio/decoding"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_StreamingDecoder(benchmark::State& state) {
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    const quorvel::receive::SignalFamilies families =
        state.range(1) == 0 ? quorvel::receive::SignalFamilies{}
                            : quorvel::receive::SignalFamilies{true, true, false, false};
    const std::vector<float> samples = Recording(rate);
    for (auto _ : state) {
        quorvel::receive::StreamingDecoder decoder(rate, nullptr, false, families);
        const std::span<const float> all(samples);
        for (std::size_t first = 0; first < all.size(); first += kChunk) {
            decoder.Feed(all.subspan(first, std::min(kChunk, all.size() - first)));
            benchmark::DoNotOptimize(decoder.TakeMessages());
        }
        decoder.Finish();
        benchmark::DoNotOptimize(decoder.TakeMessages());
    }
    SetAudioRate(state);
}
BENCHMARK(BM_StreamingDecoder)
    ->Args({8000, 0})
    ->Args({22050, 0})
    ->Args({22050, 1})
    ->Args({44100, 0})
    ->Args({48000, 0})
    ->Unit(benchmark::kMillisecond);

constexpr double kStageRate = 11025.0;

void BM_Decimator(benchmark::State& state) {
    const auto factor = static_cast<unsigned>(state.range(0));
    const std::vector<float> samples = Recording(kStageRate * factor);
    std::vector<float> output;
    for (auto _ : state) {
        quorvel::receive::stages::Decimator decimator(factor);
        const std::span<const float> all(samples);
        for (std::size_t first = 0; first < all.size(); first += kChunk) {
            output.clear();
            decimator.Feed(all.subspan(first, std::min(kChunk, all.size() - first)), output);
            benchmark::DoNotOptimize(output.data());
        }
        decimator.Finish(output);
    }
    SetAudioRate(state);
}
BENCHMARK(BM_Decimator)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_FskDiscriminator(benchmark::State& state) {
    const std::vector<float> samples = Recording(kStageRate);
    for (auto _ : state) {
        quorvel::receive::fms::FskDiscriminator discriminator(kStageRate);
        quorvel::receive::fms::FskSoftSignal signal;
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
    SetAudioRate(state);
}
BENCHMARK(BM_FskDiscriminator)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
