#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/result.h"
#include "sound/alsa_library.h"
#include "sound/sound_player.h"
#include "sound/wave_file_reader.h"

namespace quorvel::sound {

namespace {

constexpr unsigned kLatencyMicroseconds = 100000;
// Beyond the sound's own length, time for the device to open, fill and drain: a sound
// server needs well under a second for that, and a device that is stuck needs forever.
constexpr double kDeadlineMarginSeconds = 2.0;
constexpr std::size_t kReasonBytes = 512;
constexpr char kAbortedReason[] = "the playback was cut short";
// Written in pieces of this many frames at most, so that an abort is seen between two.
constexpr snd_pcm_uframes_t kPieceFrames = 1024;

snd_pcm_format_t AlsaFormat(std::uint16_t bitsPerSample) {
    switch (bitsPerSample) {
        case 8: return SND_PCM_FORMAT_U8;
        case 16: return SND_PCM_FORMAT_S16_LE;
        case 24: return SND_PCM_FORMAT_S24_3LE;
        case 32: return SND_PCM_FORMAT_S32_LE;
        default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

// Writes the samples; -ECANCELED once `aborted` (when given) is set.
int WriteAll(const AlsaLibrary& alsa, snd_pcm_t* pcm, const WaveContent& wave,
             const std::atomic<bool>* aborted) {
    const std::size_t frameBytes = static_cast<std::size_t>(wave.channels) * wave.bitsPerSample / 8;
    const std::uint8_t* data = wave.data.data();
    auto frames = static_cast<snd_pcm_uframes_t>(wave.data.size() / frameBytes);
    while (frames > 0) {
        if (aborted && aborted->load()) return -ECANCELED;
        snd_pcm_sframes_t written = alsa.snd_pcm_writei(pcm, data, std::min(frames, kPieceFrames));
        if (written < 0) written = alsa.snd_pcm_recover(pcm, static_cast<int>(written), 1);
        if (written < 0) return static_cast<int>(written);
        data += static_cast<std::size_t>(written) * frameBytes;
        frames -= static_cast<snd_pcm_uframes_t>(written);
    }
    return 0;
}

// The samples of a WAVE file and their ALSA format.
struct PlayableWave {
    WaveContent wave;
    snd_pcm_format_t format = SND_PCM_FORMAT_UNKNOWN;
};

Result<PlayableWave> ReadPlayableWave(const std::vector<std::uint8_t>& waveFile) {
    Result<WaveContent> parsed = ParseWaveFile(waveFile);
    if (!parsed) return Error{parsed.error()};
    PlayableWave playable;
    playable.wave = std::move(*parsed);
    playable.format = AlsaFormat(playable.wave.bitsPerSample);
    if (playable.format == SND_PCM_FORMAT_UNKNOWN)
        return Error{std::to_string(playable.wave.bitsPerSample) +
                     "-bit samples are not supported"};
    return playable;
}

// Plays on the ALSA device `device` and blocks until the device has drained, or drops the
// rest once `aborted` (when given) is set.
Result<void> PlayOnDevice(const AlsaLibrary& alsa, const PlayableWave& playable,
                          const std::string& device, const std::atomic<bool>* aborted = nullptr) {
    const WaveContent& wave = playable.wave;
    snd_pcm_t* pcm = nullptr;
    int error = alsa.snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (error < 0)
        return Error{std::string("cannot open the sound device: ") + alsa.snd_strerror(error)};
    error = alsa.snd_pcm_set_params(pcm, playable.format, SND_PCM_ACCESS_RW_INTERLEAVED,
                                    wave.channels, wave.samplesPerSecond, 1, kLatencyMicroseconds);
    Result<void> played;
    if (error < 0) {
        played =
            Error{std::string("the sound device refuses the format: ") + alsa.snd_strerror(error)};
    } else if ((error = WriteAll(alsa, pcm, wave, aborted)) == -ECANCELED) {
        alsa.snd_pcm_drop(pcm);
        played = Error{kAbortedReason};
    } else if (error < 0 || (error = alsa.snd_pcm_drain(pcm)) < 0) {
        played = Error{std::string("the sound device failed: ") + alsa.snd_strerror(error)};
    }
    alsa.snd_pcm_close(pcm);
    return played;
}

// A player on one ALSA device: it loads the library, reads the WAVE file it is given, and
// plays what it can play in its own way.
class AlsaPlayer : public SoundPlayer {
public:
    explicit AlsaPlayer(std::string device) : m_device(std::move(device)) {}

    PlaybackResult Play(const std::vector<std::uint8_t>& waveFile) final {
        std::string error;
        const AlsaLibrary* alsa = LoadAlsaLibrary(error);
        if (!alsa) return PlaybackResult::Failed(error);
        const Result<PlayableWave> playable = ReadPlayableWave(waveFile);
        if (!playable) return PlaybackResult::Failed(playable.error());
        return PlayWave(*alsa, *playable);
    }

protected:
    virtual PlaybackResult PlayWave(const AlsaLibrary& alsa, const PlayableWave& playable) = 0;

    const std::string& Device() const { return m_device; }

private:
    std::string m_device;
};

// Plays in a child process, so that a device that stops taking samples (or never opens,
// as a file plugin's FIFO that nobody reads) cannot hold the caller past the deadline:
// only ending the process reliably ends a call stuck inside libasound. The child writes
// its reason of failure into a pipe; the pipe's end marks the child's end. The child is bound
// to the caller: it stays in its process group and is killed the moment the caller ends, by
// a signal (SIGTERM, SIGINT, SIGHUP, SIGKILL) or otherwise, so that no sound goes on and
// nothing waits on a device after the tool has gone.
class AlsaSoundPlayer final : public AlsaPlayer {
public:
    using AlsaPlayer::AlsaPlayer;

private:
    PlaybackResult PlayWave(const AlsaLibrary& alsa, const PlayableWave& playable) override {
        const WaveContent& wave = playable.wave;
        const std::size_t frameBytes =
            static_cast<std::size_t>(wave.channels) * wave.bitsPerSample / 8;
        const double seconds =
            static_cast<double>(wave.data.size() / frameBytes) / wave.samplesPerSecond;

        int channel[2];
        if (pipe(channel) != 0) return PlaybackResult::Failed(std::strerror(errno));
        std::fflush(nullptr);
        const pid_t caller = getpid();
        const pid_t child = fork();
        if (child < 0) {
            const int forkError = errno;
            close(channel[0]);
            close(channel[1]);
            return PlaybackResult::Failed(std::strerror(forkError));
        }
        if (child == 0) {
            // The caller may have ended between the fork and the binding.
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != caller) _exit(1);
            close(channel[0]);
            const Result<void> played = PlayOnDevice(alsa, playable, Device());
            if (!played && write(channel[1], played.error().data(), played.error().size()) < 0)
                _exit(1);
            _exit(played ? 0 : 1);
        }
        close(channel[1]);
        m_child.store(child);
        // An abort that came before the child was known ends it now.
        if (m_aborted.load()) kill(child, SIGKILL);
        PlaybackResult result = AwaitChild(child, channel[0], seconds + kDeadlineMarginSeconds);
        m_child.store(0);
        close(channel[0]);
        if (m_aborted.exchange(false)) result = PlaybackResult::Failed(kAbortedReason);
        return result;
    }

public:
    // The child is ended at once; its end closes the pipe that the playback waits on.
    void Abort() override {
        m_aborted.store(true);
        if (const pid_t child = m_child.load(); child > 0) kill(child, SIGKILL);
    }

private:
    std::atomic<pid_t> m_child{0};
    std::atomic<bool> m_aborted{false};

    static PlaybackResult AwaitChild(pid_t child, int fromChild, double deadlineSeconds) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(deadlineSeconds));
        std::string reason;
        bool ended = false;
        while (!ended) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            pollfd wait{fromChild, POLLIN, 0};
            const int ready = poll(&wait, 1, static_cast<int>(left.count()) + 1);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) continue;
            char piece[kReasonBytes];
            const ssize_t got = read(fromChild, piece, sizeof piece);
            if (got > 0 && reason.size() < kReasonBytes)
                reason.append(piece, static_cast<std::size_t>(got));
            ended = got <= 0 && !(got < 0 && errno == EINTR);
        }
        if (!ended) kill(child, SIGKILL);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (!ended) {
            char text[96];
            std::snprintf(text, sizeof text, "no end within %.1f s", deadlineSeconds);
            return {PlaybackResult::Outcome::kTimedOut, text};
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
        return PlaybackResult::Failed(reason.empty() ? "the player ended abnormally" : reason);
    }
};

}  // namespace

SoundPlayer& SystemSoundPlayer() {
    static AlsaSoundPlayer player("default");
    return player;
}

Result<std::unique_ptr<SoundPlayer>> OpenSoundPlayer(const std::string& device) {
    return std::unique_ptr<SoundPlayer>(
        std::make_unique<AlsaSoundPlayer>(device.empty() ? "default" : device));
}

namespace {

class InProcessAlsaPlayer final : public AlsaPlayer {
public:
    using AlsaPlayer::AlsaPlayer;

private:
    PlaybackResult PlayWave(const AlsaLibrary& alsa, const PlayableWave& playable) override {
        const Result<void> played = PlayOnDevice(alsa, playable, Device(), &m_aborted);
        m_aborted.store(false);
        return played ? PlaybackResult{} : PlaybackResult::Failed(played.error());
    }

public:
    // Seen between two pieces written; the rest is dropped.
    void Abort() override { m_aborted.store(true); }

private:
    std::atomic<bool> m_aborted{false};
};

}  // namespace

Result<std::unique_ptr<SoundPlayer>> OpenSoundPlayerBesideCapture(const std::string& device) {
    return std::unique_ptr<SoundPlayer>(
        std::make_unique<InProcessAlsaPlayer>(device.empty() ? "default" : device));
}

}  // namespace quorvel::sound
