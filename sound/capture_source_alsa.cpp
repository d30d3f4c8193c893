#include <algorithm>
#include <vector>

#include "sound/alsa_library.h"
#include "sound/pcm_encoding.h"
#include "sound/sample_sources.h"
#include "sound/source_stop.h"

namespace quorvel::sound {

namespace {

constexpr char kDefaultDevice[] = "default";
// A period of 20 ms keeps what is heard close to what is read; a buffer of half a second
// rides out a busy machine without an overrun.
constexpr unsigned kPeriodMicroseconds = 20000;
constexpr unsigned kBufferMicroseconds = 500000;

struct CaptureEncoding {
    snd_pcm_format_t alsa;
    PcmEncoding pcm;
};
// In order of preference: what most devices deliver first, exact wider formats next.
constexpr CaptureEncoding kEncodings[] = {
    {SND_PCM_FORMAT_S16_LE, PcmEncoding::kSigned16},
    {SND_PCM_FORMAT_S32_LE, PcmEncoding::kSigned32},
    {SND_PCM_FORMAT_FLOAT_LE, PcmEncoding::kFloat32},
    {SND_PCM_FORMAT_S24_3LE, PcmEncoding::kSigned24},
    {SND_PCM_FORMAT_U8, PcmEncoding::kUnsigned8},
};

std::string Reason(const AlsaLibrary& alsa, const char* what, int code) {
    return std::string(what) + ": " + alsa.snd_strerror(code);
}

class AlsaCaptureSource final : public SampleSource {
public:
    AlsaCaptureSource(const AlsaLibrary& alsa, snd_pcm_t* pcm, std::uint32_t samplesPerSecond,
                      PcmEncoding encoding, unsigned channels, unsigned kept,
                      snd_pcm_uframes_t periodFrames)
        : m_alsa(alsa),
          m_pcm(pcm),
          m_samplesPerSecond(samplesPerSecond),
          m_encoding(encoding),
          m_channels(channels),
          m_kept(kept),
          m_periodFrames(periodFrames) {}
    ~AlsaCaptureSource() override { m_alsa.snd_pcm_close(m_pcm); }
    AlsaCaptureSource(const AlsaCaptureSource&) = delete;
    AlsaCaptureSource& operator=(const AlsaCaptureSource&) = delete;

    std::uint32_t SamplesPerSecond() const override { return m_samplesPerSecond; }
    std::size_t Channels() const override { return m_kept; }

    using SampleSource::Read;
    // Non-blocking reads of at most one period between short waits, so that a stop or the
    // deadline ends the wait and each period is handed on as soon as it is in; an overrun is
    // recovered from, losing what the device dropped.
    std::size_t Read(std::span<float> samples, const ReadDeadline& deadline) override {
        const std::size_t room = std::min<std::size_t>(samples.size() / m_kept, m_periodFrames);
        if (room == 0 || !m_error.empty()) return 0;
        const std::size_t frameBytes = BytesPerSample(m_encoding) * m_channels;
        m_frames.resize(room * frameBytes);
        while (!SourceStopRequested()) {
            const snd_pcm_sframes_t got =
                m_alsa.snd_pcm_readi(m_pcm, m_frames.data(), static_cast<snd_pcm_uframes_t>(room));
            if (got > 0) {
                const auto frames = static_cast<std::size_t>(got);
                ConvertChannels(m_frames, m_encoding, m_channels, m_kept,
                                samples.first(frames * m_kept));
                return frames * m_kept;
            }
            if (got == -EAGAIN || got == 0) {
                if (deadline.Passed()) return 0;
                m_alsa.snd_pcm_wait(m_pcm, deadline.PollMilliseconds());
                continue;
            }
            const int recovered = m_alsa.snd_pcm_recover(m_pcm, static_cast<int>(got), 1);
            if (recovered < 0) {
                m_error = Reason(m_alsa, "cannot record", recovered);
                return 0;
            }
            m_alsa.snd_pcm_start(m_pcm);
        }
        return 0;
    }

    std::string Error() const override { return m_error; }

private:
    const AlsaLibrary& m_alsa;
    snd_pcm_t* m_pcm;
    std::uint32_t m_samplesPerSecond;
    PcmEncoding m_encoding;
    unsigned m_channels;
    unsigned m_kept;
    snd_pcm_uframes_t m_periodFrames;
    std::vector<std::uint8_t> m_frames;
    std::string m_error;
};

// The channels to open for `wanted` (kDeviceChannels: the device's own count, 2 where it takes
// any number from 1 up, as a plug or a sound server does). Returns 0 or the negative ALSA error.
int ChooseChannels(const AlsaLibrary& alsa, snd_pcm_t* pcm, snd_pcm_hw_params_t* params,
                   std::size_t wanted, unsigned& channels) {
    if (wanted == 1) {
        channels = 1;
        return alsa.snd_pcm_hw_params_set_channels_near(pcm, params, &channels);
    }
    if (wanted == kDeviceChannels) {
        unsigned low = 0, high = 0;
        alsa.snd_pcm_hw_params_get_channels_min(params, &low);
        alsa.snd_pcm_hw_params_get_channels_max(params, &high);
        channels = low == high ? low : std::max(low, 2u);
    } else {
        channels = static_cast<unsigned>(wanted);
    }
    return alsa.snd_pcm_hw_params_set_channels(pcm, params, channels);
}

// Sets the device's parameters: interleaved frames of the first format it takes, the channels
// ChooseChannels gives, its own rate where that lies in the capture range. Returns 0 or the
// negative ALSA error.
int Configure(const AlsaLibrary& alsa, snd_pcm_t* pcm, CaptureEncoding& encoding,
              std::size_t wanted, unsigned& channels, unsigned& rate,
              snd_pcm_uframes_t& periodFrames) {
    const AlsaHardwareParameters held(alsa);
    snd_pcm_hw_params_t* params = held.get();
    if (!params) return -ENOMEM;
    int result = alsa.snd_pcm_hw_params_any(pcm, params);
    if (result < 0) return result;
    if ((result = alsa.snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED)) <
        0)
        return result;
    result = -EINVAL;
    for (const CaptureEncoding& candidate : kEncodings) {
        if (alsa.snd_pcm_hw_params_test_format(pcm, params, candidate.alsa) == 0) {
            encoding = candidate;
            result = alsa.snd_pcm_hw_params_set_format(pcm, params, candidate.alsa);
            break;
        }
    }
    if (result < 0) return result;
    if ((result = ChooseChannels(alsa, pcm, params, wanted, channels)) < 0) return result;
    // No resampling in ALSA's plug layer: the device's rate is taken as it is.
    alsa.snd_pcm_hw_params_set_rate_resample(pcm, params, 0);
    unsigned low = kMinCaptureRate, high = kMaxCaptureRate;
    if ((result = alsa.snd_pcm_hw_params_set_rate_minmax(pcm, params, &low, nullptr, &high,
                                                         nullptr)) < 0)
        return result;
    rate = kMaxCaptureRate;
    if ((result = alsa.snd_pcm_hw_params_set_rate_near(pcm, params, &rate, nullptr)) < 0)
        return result;
    unsigned buffer = kBufferMicroseconds, period = kPeriodMicroseconds;
    alsa.snd_pcm_hw_params_set_buffer_time_near(pcm, params, &buffer, nullptr);
    alsa.snd_pcm_hw_params_set_period_time_near(pcm, params, &period, nullptr);
    if ((result = alsa.snd_pcm_hw_params(pcm, params)) < 0) return result;
    if ((result = alsa.snd_pcm_hw_params_get_period_size(params, &periodFrames, nullptr)) < 0)
        return result;
    if ((result = alsa.snd_pcm_prepare(pcm)) < 0) return result;
    return alsa.snd_pcm_start(pcm);
}

}  // namespace

std::unique_ptr<SampleSource> OpenCaptureSource(const std::string& device, std::string& error,
                                                std::size_t channels) {
    const AlsaLibrary* library = LoadAlsaLibrary(error);
    if (!library) return nullptr;
    const AlsaLibrary& alsa = *library;
    const std::string name = device.empty() ? kDefaultDevice : device;
    snd_pcm_t* pcm = nullptr;
    int result = alsa.snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (result < 0) {
        error = Reason(alsa, "cannot open", result);
        return nullptr;
    }
    CaptureEncoding encoding{};
    unsigned opened = 0, rate = 0;
    snd_pcm_uframes_t periodFrames = 0;
    if ((result = Configure(alsa, pcm, encoding, channels, opened, rate, periodFrames)) < 0) {
        alsa.snd_pcm_close(pcm);
        const std::string what = channels == 1 ? std::string("mono or the first channel")
                                 : channels == kDeviceChannels
                                     ? std::string("its channels")
                                     : std::to_string(channels) + " channels";
        error = Reason(alsa, ("cannot record " + what + " at 8000 to 48000 Hz").c_str(), result);
        return nullptr;
    }
    return std::make_unique<AlsaCaptureSource>(alsa, pcm, rate, encoding.pcm, opened,
                                               channels == 1 ? 1 : opened, periodFrames);
}

}  // namespace quorvel::sound
