#include <alsa/asoundlib.h>

#include <string>

#include "sound_player.h"
#include "wave_file_reader.h"

namespace {

constexpr unsigned kLatencyMicroseconds = 100000;

snd_pcm_format_t AlsaFormat(std::uint16_t bitsPerSample) {
    switch (bitsPerSample) {
        case 8: return SND_PCM_FORMAT_U8;
        case 16: return SND_PCM_FORMAT_S16_LE;
        case 24: return SND_PCM_FORMAT_S24_3LE;
        case 32: return SND_PCM_FORMAT_S32_LE;
        default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

bool WriteAll(snd_pcm_t* pcm, const WaveContent& wave) {
    const std::size_t frameBytes = static_cast<std::size_t>(wave.channels) * wave.bitsPerSample / 8;
    const std::uint8_t* data = wave.data.data();
    auto frames = static_cast<snd_pcm_uframes_t>(wave.data.size() / frameBytes);
    while (frames > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, data, frames);
        if (written < 0) written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
        if (written < 0) return false;
        data += static_cast<std::size_t>(written) * frameBytes;
        frames -= static_cast<snd_pcm_uframes_t>(written);
    }
    return true;
}

// libasound prints its own diagnostics to standard error; a failed playback is reported
// once by whoever called the player.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

class AlsaSoundPlayer final : public SoundPlayer {
public:
    AlsaSoundPlayer() { snd_lib_error_set_handler(IgnoreAlsaMessage); }

    // Plays on ALSA's "default" device and blocks until the device has drained.
    bool Play(const std::string& fileName) override {
        WaveContent wave;
        std::string error;
        if (!ReadWaveFile(fileName, wave, error)) return false;
        const snd_pcm_format_t format = AlsaFormat(wave.bitsPerSample);
        if (format == SND_PCM_FORMAT_UNKNOWN) return false;

        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
        const bool played =
            snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, wave.channels,
                               wave.samplesPerSecond, 1, kLatencyMicroseconds) == 0 &&
            WriteAll(pcm, wave) && snd_pcm_drain(pcm) == 0;
        snd_pcm_close(pcm);
        return played;
    }
};

}  // namespace

SoundPlayer& SystemSoundPlayer() {
    static AlsaSoundPlayer player;
    return player;
}
