#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <string>

#include "sound/sound_player.h"
#include "sound/wave_device_lookup.h"
#include "sound/wave_file_reader.h"
#include "sound/wave_in_error.h"

namespace quorvel::sound {

namespace {

WAVEFORMATEX WaveFormatOf(const WaveContent& wave) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = wave.channels;
    format.nSamplesPerSec = wave.samplesPerSecond;
    format.wBitsPerSample = wave.bitsPerSample;
    format.nBlockAlign = static_cast<WORD>(wave.channels * wave.bitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
}

// PlaySound tells no reason; the wave-out device asked whether it would take the sound's
// format does (no device, one in use, a format it refuses). Asked only after a failure.
std::string DeviceReason(const std::vector<std::uint8_t>& waveFile) {
    const Result<WaveContent> wave = ParseWaveFile(waveFile);
    if (!wave) return wave.error();
    WAVEFORMATEX format = WaveFormatOf(*wave);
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

    // Stops the sound PlaySound plays, from whichever thread.
    void Abort() override { PlaySoundA(nullptr, nullptr, 0); }

private:
    static constexpr DWORD kReasonLifetimeMs = 10000;
    std::string m_reason;
    DWORD m_reasonAskedAt = 0;
};

// Beyond the sound's own length, time for the device to open, fill and drain.
constexpr DWORD kDeadlineMarginMs = 2000;

// Plays on one wave-out device, chosen by its number: the whole sound as one buffer, waited
// for until the device is done with it, the deadline has passed or the playback is aborted.
// The wait sleeps on the device's event alone, which an abort sets too: under Wine every wait
// is a call to its server, and waits that poll slow down the server's feeding of the sound
// enough, on a busy machine, to cut pieces out of it.
class WaveOutSoundPlayer final : public SoundPlayer {
public:
    explicit WaveOutSoundPlayer(UINT device)
        : m_device(device), m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~WaveOutSoundPlayer() override { CloseHandle(m_event); }
    WaveOutSoundPlayer(const WaveOutSoundPlayer&) = delete;
    WaveOutSoundPlayer& operator=(const WaveOutSoundPlayer&) = delete;

    PlaybackResult Play(const std::vector<std::uint8_t>& waveFile) override {
        PlaybackResult result = PlayOnDevice(waveFile);
        if (m_aborted.exchange(false))
            result = PlaybackResult::Failed("the playback was cut short");
        return result;
    }

    void Abort() override {
        m_aborted.store(true);
        SetEvent(m_event);
    }

private:
    PlaybackResult PlayOnDevice(const std::vector<std::uint8_t>& waveFile) {
        Result<WaveContent> parsed = ParseWaveFile(waveFile);
        if (!parsed) return PlaybackResult::Failed(parsed.error());
        WaveContent& wave = *parsed;
        WAVEFORMATEX format = WaveFormatOf(wave);
        HWAVEOUT out = nullptr;
        MMRESULT result = waveOutOpen(&out, m_device, &format, reinterpret_cast<DWORD_PTR>(m_event),
                                      0, CALLBACK_EVENT);
        if (result != MMSYSERR_NOERROR)
            return PlaybackResult::Failed(WaveInFailure("cannot open the sound device", result));
        WAVEHDR header{};
        header.lpData = reinterpret_cast<LPSTR>(wave.data.data());
        header.dwBufferLength = static_cast<DWORD>(wave.data.size());
        result = waveOutPrepareHeader(out, &header, sizeof header);
        if (result == MMSYSERR_NOERROR) result = waveOutWrite(out, &header, sizeof header);
        PlaybackResult outcome;
        if (result != MMSYSERR_NOERROR) {
            outcome = PlaybackResult::Failed(WaveInFailure("the sound device failed", result));
        } else {
            const DWORD start = GetTickCount();
            const DWORD allowed = kDeadlineMarginMs + static_cast<DWORD>(1000.0 * wave.data.size() /
                                                                         format.nAvgBytesPerSec);
            while (!(header.dwFlags & WHDR_DONE) && !m_aborted.load()) {
                const DWORD spent = GetTickCount() - start;
                if (spent >= allowed) {
                    outcome = {PlaybackResult::Outcome::kTimedOut, "no end in time"};
                    break;
                }
                WaitForSingleObject(m_event, allowed - spent);
            }
        }
        // Returns the buffer at once when it is still being played.
        waveOutReset(out);
        if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(out, &header, sizeof header);
        waveOutClose(out);
        return outcome;
    }

    UINT m_device;
    HANDLE m_event;
    std::atomic<bool> m_aborted{false};
};

}  // namespace

SoundPlayer& SystemSoundPlayer() {
    static WinmmSoundPlayer player;
    return player;
}

// PlaySound on the default output, as the panel plays; a wave-out device of its own for any
// other name.
Result<std::unique_ptr<SoundPlayer>> OpenSoundPlayer(const std::string& device) {
    if (device.empty() || device == "default")
        return std::unique_ptr<SoundPlayer>(std::make_unique<WinmmSoundPlayer>());
    unsigned id = 0;
    if (!FindWaveOutDevice(device, id))
        return Error{"no wave-out device of the name " + device + "; --list-devices names them"};
    return std::unique_ptr<SoundPlayer>(std::make_unique<WaveOutSoundPlayer>(id));
}

Result<std::unique_ptr<SoundPlayer>> OpenSoundPlayerBesideCapture(const std::string& device) {
    return OpenSoundPlayer(device);
}

}  // namespace quorvel::sound
