#include "five_tone_alarm.h"

#include <algorithm>
#include <cmath>

#include "wave_file_writer.h"

namespace {

constexpr std::int32_t kLeadingDigits[2] = {7, 1};

std::int32_t DecimalDigit(const std::string& text, std::size_t index) {
    if (index >= text.size()) return 0;
    const char c = text[index];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

enum class Repeats { kOnce = 1, kTwice = 2 };

void SendAlarm(PanelOwner& owner, SoundOutput& output, Repeats repeats) {
    owner.SetBusyLamp(1);
    ToneDigits digits{};
    BuildToneDigits(owner, digits);
    WriteAndPlayCall(digits, output, static_cast<int>(repeats));
    owner.SetBusyLamp(0);
}

}  // namespace

std::int32_t ToneFrequency(std::int32_t toneIndex) {
    // An index outside the table is clamped, so -1 gives the tone of index 0.
    return kZvei1ToneHertz[static_cast<std::size_t>(std::clamp(toneIndex, 0, kRepeatTone))];
}

void BuildToneDigits(PanelOwner& owner, ToneDigits& digits) {
    owner.RefreshPanelValues();
    const std::string& number = owner.m_values.m_strAlarmNumber;
    digits = {kLeadingDigits[0], kLeadingDigits[1], DecimalDigit(number, 0),
              DecimalDigit(number, 1), DecimalDigit(number, 2)};
    ApplyRepeatTones(digits);
}

void WriteAndPlayCall(const ToneDigits& digits, SoundOutput& output, int plays) {
    WaveFileWriter writer(output.fileName);
    if (writer.Open(kAlarmSamples)) {
        std::uint8_t piece[kToneSamples];
        for (const std::int32_t digit : digits) {
            MakeTone(ToneFrequency(digit), piece);
            writer.Append(piece, kToneSamples);
        }
        std::fill_n(piece, kSilenceBlockSamples, std::uint8_t{128});
        for (int i = 0; i < kSilenceBlocks; ++i) writer.Append(piece, kSilenceBlockSamples);
        if (writer.Close()) {
            for (int i = 0; i < plays; ++i) PlaySoundFile(output);
        }
    }
    output.fileError = writer.Error();
}

void MakeTone(std::int32_t frequency, std::uint8_t* samples) {
    for (std::int32_t n = 0; n < kToneSamples; ++n) {
        const double phase = static_cast<double>(n * frequency) * kPanelTonePhasePerSampleHertz;
        // The values stay within 28 to 228, so the cast cannot overflow.
        samples[n] = static_cast<std::uint8_t>(std::sin(phase) * 100.0 + 128.0);
    }
}

void OnAlarmShort(PanelOwner& owner, SoundOutput& output) {
    SendAlarm(owner, output, Repeats::kOnce);
}

void OnAlarmStandard(PanelOwner& owner, SoundOutput& output) {
    SendAlarm(owner, output, Repeats::kTwice);
}
