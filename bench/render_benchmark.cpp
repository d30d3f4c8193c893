// How much faster than real time the longest signals are made and written: the counter
// "air/generation" is seconds of signal per second of generation.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "air/sample_format.h"
#include "panel/alarm_commands.h"
#include "panel/detached_panel.h"
#include "panel/telegram_builders.h"
#include "panel/telegram_renderer.h"
#include "samples/five_tone_alarm.h"
#include "samples/fsk_modulator.h"

namespace {

// A file in memory where the system has one (tmpfs), so that the figures are the signal
// code's and not the disk's.
std::filesystem::path ScratchDirectory() {
    const std::filesystem::path memory = "/dev/shm";
    std::error_code error;
    return std::filesystem::is_directory(memory, error) ? memory
                                                        : std::filesystem::temp_directory_path();
}

quorvel::sound::SoundOutput WriteOnly() {
    quorvel::sound::SoundOutput output;
    output.fileName = (ScratchDirectory() / "quorvel-benchmark.wav").string();
    output.player = nullptr;
    return output;
}

void SetAirTimeRatio(benchmark::State& state, double airSeconds) {
    state.counters["air/generation"] =
        benchmark::Counter(airSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

// The largest telegram: a 99-character short text, 26 frames, 46599 samples.
void RenderLongestShortText(benchmark::State& state) {
    quorvel::panel::DetachedPanel owner;
    owner.m_values.m_strKurztext = std::string(99, 'Q');
    const int frames = quorvel::panel::BuildShortTextTelegrams(owner) + 1;
    const quorvel::sound::SoundOutput output = WriteOnly();
    quorvel::sound::SoundResult result;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            quorvel::panel::RenderTelegrams(owner, frames, false, output, result));
    }
    SetAirTimeRatio(state, static_cast<double>(quorvel::samples::TelegramSampleCount(frames)) /
                               quorvel::air::kSamplesPerSecond);
}
BENCHMARK(RenderLongestShortText);

// The five-tone call: one second of samples, written in 18 pieces.
void WriteAlarm(benchmark::State& state) {
    quorvel::panel::DetachedPanel owner;
    owner.m_values.m_strAlarmNumber = "123";
    const quorvel::sound::SoundOutput output = WriteOnly();
    for (auto _ : state) benchmark::DoNotOptimize(quorvel::panel::OnAlarmShort(owner, output));
    SetAirTimeRatio(state, static_cast<double>(quorvel::samples::kAlarmSamples) /
                               quorvel::air::kSamplesPerSecond);
}
BENCHMARK(WriteAlarm);

// The floor for the two above: their files' bytes written to the same place in one write.
// Rendering and writing a signal should take at most twice as long.
constexpr std::size_t kWaveHeaderBytes = 44;
void WriteBytesInOneWrite(benchmark::State& state, std::size_t bytes) {
    const std::vector<char> contents(bytes, '\x80');
    const std::string fileName = WriteOnly().fileName;
    for (auto _ : state) {
        std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
        file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        file.close();
        benchmark::DoNotOptimize(file.good());
    }
}
void WriteBytesOfLongestShortText(benchmark::State& state) {
    quorvel::panel::DetachedPanel owner;
    owner.m_values.m_strKurztext = std::string(99, 'Q');
    const int frames = quorvel::panel::BuildShortTextTelegrams(owner) + 1;
    WriteBytesInOneWrite(state, kWaveHeaderBytes + quorvel::samples::TelegramSampleCount(frames));
}
BENCHMARK(WriteBytesOfLongestShortText);
void WriteBytesOfAlarm(benchmark::State& state) {
    WriteBytesInOneWrite(state, kWaveHeaderBytes + quorvel::samples::kAlarmSamples);
}
BENCHMARK(WriteBytesOfAlarm);

}  // namespace

BENCHMARK_MAIN();
