#include "samples/five_tone_alarm.h"

#include <algorithm>
#include <cmath>

#include "air/sample_format.h"
#include "sound/wave_file_writer.h"

std::int32_t ToneFrequency(std::int32_t toneIndex) {
    return kZvei1ToneHertz[static_cast<std::size_t>(std::clamp(toneIndex, 0, kRepeatTone))];
}

void MakeTone(std::int32_t frequency, std::uint8_t* samples) {
    for (std::int32_t n = 0; n < kToneSamples; ++n) {
        const double phase = static_cast<double>(n * frequency) * kPanelTonePhasePerSampleHertz;
        samples[n] = static_cast<std::uint8_t>(std::sin(phase) * 100.0 + 128.0);
    }
}

bool WriteFiveToneCall(const ToneDigits& digits, const std::string& fileName, int& error,
                       std::vector<std::uint8_t>& contents) {
    WaveFileWriter writer(fileName);
    if (writer.Open(kAlarmSamples)) {
        std::uint8_t piece[kToneSamples];
        for (const std::int32_t digit : digits) {
            MakeTone(ToneFrequency(digit), piece);
            writer.Append(piece, kToneSamples);
        }
        std::fill_n(piece, kSilenceBlockSamples, kZeroLine);
        for (int i = 0; i < kSilenceBlocks; ++i) writer.Append(piece, kSilenceBlockSamples);
        writer.Close();
    }
    error = writer.Error();
    contents = writer.Contents();
    return error == 0;
}
