// How much faster than real time decode's input is read: a minute of audio in the formats
// receivers and recorders write, from memory, in decode's chunks. The counter
// "audio/reading" is seconds of audio per second of reading.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sound/sample_sources.h"

namespace {

constexpr std::size_t kChunkSamples = 4096;
constexpr std::uint32_t kSeconds = 60;

void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A canonical PCM header and `kSeconds` of a ramp pattern.
std::vector<std::uint8_t> MinuteOfWave(std::uint16_t channels, std::uint32_t rate,
                                       std::uint16_t bits) {
    const std::uint32_t dataBytes = kSeconds * rate * channels * bits / 8;
    std::vector<std::uint8_t> bytes = {'R', 'I', 'F', 'F'};
    PutLittleEndian(bytes, 36 + dataBytes, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLittleEndian(bytes, 16, 4);
    PutLittleEndian(bytes, 1, 2);
    PutLittleEndian(bytes, channels, 2);
    PutLittleEndian(bytes, rate, 4);
    PutLittleEndian(bytes, rate * channels * bits / 8, 4);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(channels * bits / 8), 2);
    PutLittleEndian(bytes, bits, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    PutLittleEndian(bytes, dataBytes, 4);
    for (std::uint32_t i = 0; i < dataBytes; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 31));
    return bytes;
}

void ReadMinute(benchmark::State& state, std::uint16_t channels, std::uint32_t rate,
                std::uint16_t bits) {
    const std::vector<std::uint8_t> file = MinuteOfWave(channels, rate, bits);
    std::vector<float> chunk(kChunkSamples);
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<quorvel::sound::SampleSource> source =
            quorvel::sound::OpenWaveSource(quorvel::sound::OpenMemoryInput(file), error);
        std::size_t total = 0;
        while (const std::size_t got = source->Read(chunk)) total += got;
        benchmark::DoNotOptimize(total);
    }
    state.counters["audio/reading"] =
        benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void ReadSixteenBitMono22050(benchmark::State& state) { ReadMinute(state, 1, 22050, 16); }
void ReadTwentyFourBitStereo48000(benchmark::State& state) { ReadMinute(state, 2, 48000, 24); }

}  // namespace

BENCHMARK(ReadSixteenBitMono22050)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTwentyFourBitStereo48000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
