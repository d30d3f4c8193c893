#include "samples/five_tone_alarm.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "air/sample_format.h"
#include "sound/wave_file_writer.h"

namespace quorvel::samples {

std::int32_t ToneFrequency(std::int32_t toneIndex) {
    return air::kZvei1ToneHertz[static_cast<std::size_t>(
        std::clamp(toneIndex, 0, air::kRepeatTone))];
}

namespace {

void ComputeTone(std::int32_t frequency, std::uint8_t* samples) {
    for (std::int32_t n = 0; n < kToneSamples; ++n) {
        const double phase =
            static_cast<double>(n * frequency) * air::kPanelTonePhasePerSampleHertz;
        samples[n] = static_cast<std::uint8_t>(std::sin(phase) * 100.0 + 128.0);
    }
}

using ToneSamples = std::array<std::uint8_t, kToneSamples>;

// Every tone starts at phase 0, so the samples of a tone are the same in every call: the
// eleven tones of the panel are worked out once, on first use, with the very arithmetic
// above, and a call copies its five. (A call works out 15,435 sines otherwise, which took
// several times as long as writing the file.)
const std::array<ToneSamples, air::kZvei1ToneHertz.size()>& PanelTones() {
    static const auto tones = [] {
        std::array<ToneSamples, air::kZvei1ToneHertz.size()> table;
        for (std::size_t i = 0; i < table.size(); ++i)
            ComputeTone(air::kZvei1ToneHertz[i], table[i].data());
        return table;
    }();
    return tones;
}

}  // namespace

void MakeTone(std::int32_t frequency, std::uint8_t* samples) {
    const auto* const known =
        std::find(air::kZvei1ToneHertz.begin(), air::kZvei1ToneHertz.end(), frequency);
    if (known == air::kZvei1ToneHertz.end()) {
        ComputeTone(frequency, samples);
        return;
    }
    const ToneSamples& tone =
        PanelTones()[static_cast<std::size_t>(known - air::kZvei1ToneHertz.begin())];
    std::copy(tone.begin(), tone.end(), samples);
}

bool WriteFiveToneCall(const air::ToneDigits& digits, const std::string& fileName, int& error,
                       std::vector<std::uint8_t>& contents) {
    sound::WaveFileWriter writer(fileName);
    if (writer.Open(kAlarmSamples)) {
        std::uint8_t piece[kToneSamples];
        for (const std::int32_t digit : digits) {
            MakeTone(ToneFrequency(digit), piece);
            writer.Append(piece, kToneSamples);
        }
        std::fill_n(piece, kSilenceBlockSamples, air::kZeroLine);
        for (int i = 0; i < kSilenceBlocks; ++i) writer.Append(piece, kSilenceBlockSamples);
        writer.Close();
    }
    error = writer.Error();
    contents = writer.TakeContents();
    return error == 0;
}

}  // namespace quorvel::samples
