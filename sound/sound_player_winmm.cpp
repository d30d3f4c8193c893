#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "sound/sound_player.h"
#include "sound/wave_file_reader.h"
#include "sound/wave_in_error.h"

namespace quorvel::sound {

namespace {

// PlaySound tells no reason; the wave-out device asked whether it would take the sound's
// format does (no device, one in use, a format it refuses). Asked only after a failure.
std::string DeviceReason(const std::vector<std::uint8_t>& waveFile) {
    WaveContent wave;
    std::string error;
    if (!ParseWaveFile(waveFile, wave, error)) return error;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = wave.channels;
    format.nSamplesPerSec = wave.samplesPerSecond;
    format.wBitsPerSample = wave.bitsPerSample;
    format.nBlockAlign = static_cast<WORD>(wave.channels * wave.bitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    const MMRESULT result = waveOutOpen(nullptr, WAVE_MAPPER, &format, 0, 0, WAVE_FORMAT_QUERY);
    if (result != MMSYSERR_NOERROR) return WaveInFailure("the sound device", result);
    return "the sound device takes the format, but PlaySound could not play it";
}

class WinmmSoundPlayer final : public SoundPlayer {
public:
    // Synchronous: PlaySound returns when the sound has ended. It plays the written bytes
    // from memory (SND_MEMORY), without suppressing the default sound, so the platform's
    // default sound may stand in when they cannot be played. PlaySound takes no deadline
    // and tells no reason; the device is asked for one after a failure only, and at most
    // once in kReasonLifetimeMs: asking the device costs Wine a few heap bytes on every call,
    // which a shift of key presses without a device would add up.
    PlaybackResult Play(const std::vector<std::uint8_t>& waveFile) override {
        if (PlaySoundA(reinterpret_cast<LPCSTR>(waveFile.data()), nullptr, SND_MEMORY)) return {};
        const DWORD now = GetTickCount();
        if (m_reason.empty() || now - m_reasonAskedAt > kReasonLifetimeMs) {
            m_reason = DeviceReason(waveFile);
            m_reasonAskedAt = now;
        }
        return PlaybackResult::Failed(m_reason);
    }

private:
    static constexpr DWORD kReasonLifetimeMs = 10000;
    std::string m_reason;
    DWORD m_reasonAskedAt = 0;
};

}  // namespace

SoundPlayer& SystemSoundPlayer() {
    static WinmmSoundPlayer player;
    return player;
}

Result<std::unique_ptr<SoundPlayer>> OpenSoundPlayer(const std::string& device) {
    // PlaySound knows only the system's default output.
    if (!device.empty() && device != "default")
        return Error{"a playback device other than the default cannot be chosen on Windows"};
    return std::unique_ptr<SoundPlayer>(std::make_unique<WinmmSoundPlayer>());
}

Result<std::unique_ptr<SoundPlayer>> OpenSoundPlayerBesideCapture(const std::string& device) {
    return OpenSoundPlayer(device);
}

}  // namespace quorvel::sound
