// The panel's keys with arbitrary panel values, a few in a row: status keys, "!", "Kurz"
// and "Standard", written to a scratch file. A player that inspects the file stands in for
// the sound device, so the properties hold for what would be played: only a whole sound
// file, whose length equals its header, of the signal's length, played once or twice; the
// lamp is switched on first and off last.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string_view>

#include "fuzz/fuzzing_owner.h"
#include "fuzz/property.h"
#include "fuzz/scratch_directory.h"
#include "fuzz/wave_properties.h"
#include "panel/alarm_commands.h"
#include "panel/panel_commands.h"
#include "samples/five_tone_alarm.h"
#include "samples/fsk_modulator.h"
#include "sound/sound_player.h"
#include "sound/wave_file_writer.h"

namespace {

constexpr int kMaxKeyPresses = 3;

enum class Key { kStatus, kShortText, kAlarmShort, kAlarmStandard, kMaxValue = kAlarmStandard };

std::filesystem::path SoundFile();

class InspectingPlayer final : public quorvel::sound::SoundPlayer {
public:
    quorvel::sound::PlaybackResult Play(const std::vector<std::uint8_t>& waveFile) override {
        quorvel::RequireProperty(quorvel::RequireWholeSoundFile(waveFile) == m_expectedLength,
                                 "the played file holds the signal's length");
        quorvel::RequireProperty(quorvel::ReadFileBytes(SoundFile()) == waveFile,
                                 "what is played is the file");
        m_lastFile = waveFile;
        ++m_plays;
        return {};
    }

    std::uint32_t m_expectedLength = 0;
    int m_plays = 0;
    std::vector<std::uint8_t> m_lastFile;
};

std::uint32_t ShortTextLength(const std::string& text) {
    const std::size_t sent = std::min<std::size_t>(text.size(), quorvel::panel::kKurztextMaxChars);
    return quorvel::samples::TelegramSampleCount(static_cast<int>(sent / 4) + 2);
}

// The five tones and then 650 ms at the zero line; every tone starts at 128.
void RequireAlarmShape(const std::vector<std::uint8_t>& file) {
    for (int tone = 0; tone < 5; ++tone) {
        quorvel::RequireProperty(
            file[quorvel::sound::kWaveHeaderBytes +
                 static_cast<std::size_t>(tone * quorvel::samples::kToneSamples)] == 128,
            "every tone starts at the zero line");
    }
    quorvel::RequireProperty(
        std::all_of(
            file.begin() + quorvel::sound::kWaveHeaderBytes + 5 * quorvel::samples::kToneSamples,
            file.end(), [](std::uint8_t sample) { return sample == 128; }),
        "the call ends in silence");
}

std::filesystem::path SoundFile() {
    static const quorvel::ScratchDirectory directory("panel_commands_fuzzer");
    return directory.Path() / "TEMP.WAV";
}

void PressKey(FuzzedDataProvider& data, quorvel::FuzzingOwner& owner) {
    const auto key = data.ConsumeEnum<Key>();
    const auto status = data.ConsumeIntegralInRange<int>(0, 15);
    quorvel::ConsumeOwnerState(data, owner);
    owner.m_lampCalls.clear();

    InspectingPlayer player;
    quorvel::sound::SoundOutput output;
    output.fileName = SoundFile().string();
    output.player = &player;
    const quorvel::panel::PanelValues& entries = owner.m_controls;

    int expectedPlays = 1;
    quorvel::sound::SoundResult result;
    switch (key) {
        case Key::kStatus:
            player.m_expectedLength =
                quorvel::samples::TelegramSampleCount(entries.m_bOrtstaste != 0 ? 2 : 1);
            result = quorvel::panel::SendStatus(owner, status, output);
            break;
        case Key::kShortText:
            player.m_expectedLength = ShortTextLength(entries.m_strKurztext);
            result = quorvel::panel::SendShortText(owner, output);
            break;
        case Key::kAlarmShort:
            player.m_expectedLength = quorvel::samples::kAlarmSamples;
            result = quorvel::panel::OnAlarmShort(owner, output);
            break;
        case Key::kAlarmStandard:
            player.m_expectedLength = quorvel::samples::kAlarmSamples;
            expectedPlays = 2;
            result = quorvel::panel::OnAlarmStandard(owner, output);
            break;
    }
    quorvel::RequireProperty(result.fileError == 0 && result.playback.Played(),
                             "the signal was written");
    quorvel::RequireProperty(player.m_plays == expectedPlays, "played once, or twice for Standard");
    quorvel::RequireProperty(owner.m_lampCalls.size() == 2 && owner.m_lampCalls.front() == 1 &&
                                 owner.m_lampCalls.back() == 0,
                             "lamp on first, off last");
    if (key == Key::kAlarmShort || key == Key::kAlarmStandard) RequireAlarmShape(player.m_lastFile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    // One panel for a few key presses in a row: the telegram buffer keeps what the keys
    // before left in it, and each file replaces a file of another length.
    quorvel::FuzzingOwner owner;
    for (int press = 0; press < kMaxKeyPresses && data.remaining_bytes() > 0; ++press) {
        PressKey(data, owner);
    }
    return 0;
}
