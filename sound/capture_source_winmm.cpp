#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <vector>

#include "sound/pcm_encoding.h"
#include "sound/sample_sources.h"
#include "sound/source_stop.h"
#include "sound/wave_device_lookup.h"
#include "sound/wave_in_error.h"

namespace quorvel::sound {

namespace {

// Wave-in converts to any rate the caller asks for; these are tried from the highest down
// so that the first the device opens at is taken.
constexpr std::uint32_t kRates[] = {48000, 44100, 32000, 22050, 16000, 11025, 8000};
static_assert(kRates[0] == kMaxCaptureRate && kRates[6] == kMinCaptureRate);
// Buffers of 20 ms each keep the delay short; a second of them rides out a machine so busy
// that the reader is late by much more than a buffer.
constexpr std::size_t kBufferCount = 50;
constexpr std::uint32_t kBuffersPerSecond = 50;

WAVEFORMATEX SixteenBit(std::uint32_t rate, WORD channels) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(2 * channels);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// Wave-in devices state only whether they take one or two channels; both are tried for
// kDeviceChannels, two first.
constexpr std::size_t kStereo = 2;

class WaveInCaptureSource final : public SampleSource {
public:
    WaveInCaptureSource(HWAVEIN wave, HANDLE event, std::uint32_t rate, std::size_t channels)
        : m_wave(wave), m_event(event), m_rate(rate), m_channels(channels) {}
    ~WaveInCaptureSource() override {
        waveInReset(m_wave);
        for (std::size_t i = 0; i < kBufferCount; ++i) {
            if (m_headers[i].dwFlags & WHDR_PREPARED) {
                waveInUnprepareHeader(m_wave, &m_headers[i], sizeof(WAVEHDR));
            }
        }
        waveInClose(m_wave);
        CloseHandle(m_event);
    }
    WaveInCaptureSource(const WaveInCaptureSource&) = delete;
    WaveInCaptureSource& operator=(const WaveInCaptureSource&) = delete;

    // Queues every buffer and starts recording; false with a reason when the device refuses.
    bool Start(std::string& error) {
        const std::size_t bytes = m_rate / kBuffersPerSecond * FrameBytes();
        for (std::size_t i = 0; i < kBufferCount; ++i) {
            m_buffers[i].assign(bytes, 0);
            m_headers[i] = WAVEHDR{};
            m_headers[i].lpData = reinterpret_cast<LPSTR>(m_buffers[i].data());
            m_headers[i].dwBufferLength = static_cast<DWORD>(bytes);
            MMRESULT result = waveInPrepareHeader(m_wave, &m_headers[i], sizeof(WAVEHDR));
            if (result == MMSYSERR_NOERROR)
                result = waveInAddBuffer(m_wave, &m_headers[i], sizeof(WAVEHDR));
            if (result != MMSYSERR_NOERROR) {
                error = WaveInFailure("cannot record", result);
                return false;
            }
        }
        const MMRESULT started = waveInStart(m_wave);
        if (started != MMSYSERR_NOERROR) {
            error = WaveInFailure("cannot record", started);
            return false;
        }
        return true;
    }

    std::uint32_t SamplesPerSecond() const override { return m_rate; }
    std::size_t Channels() const override { return m_channels; }

    using SampleSource::Read;
    // Buffers come back filled in the order they were queued; each is handed out, possibly
    // over several reads, and queued again. The waits are short so that a stop or the
    // deadline ends them.
    std::size_t Read(std::span<float> samples, const ReadDeadline& deadline) override {
        while (!samples.empty() && m_error.empty()) {
            WAVEHDR& header = m_headers[m_next];
            while (!(header.dwFlags & WHDR_DONE)) {
                if (SourceStopRequested() || deadline.Passed()) return 0;
                WaitForSingleObject(m_event, static_cast<DWORD>(deadline.PollMilliseconds()));
            }
            if (SourceStopRequested()) return 0;
            const std::size_t recorded = header.dwBytesRecorded / FrameBytes();
            const std::size_t count = std::min(samples.size() / m_channels, recorded - m_taken);
            ConvertChannels(
                {m_buffers[m_next].data() + FrameBytes() * m_taken, FrameBytes() * count},
                PcmEncoding::kSigned16, m_channels, m_channels, samples.first(count * m_channels));
            m_taken += count;
            if (m_taken == recorded) Requeue(header);
            // An empty buffer (the device let go of it) is passed over without ending the input.
            if (count > 0) return count * m_channels;
        }
        return 0;
    }

    std::string Error() const override { return m_error; }

private:
    std::size_t FrameBytes() const { return 2 * m_channels; }

    void Requeue(WAVEHDR& header) {
        m_taken = 0;
        header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        const MMRESULT result = waveInAddBuffer(m_wave, &header, sizeof(WAVEHDR));
        if (result != MMSYSERR_NOERROR) m_error = WaveInFailure("cannot record", result);
        m_next = (m_next + 1) % kBufferCount;
    }

    HWAVEIN m_wave;
    HANDLE m_event;
    std::uint32_t m_rate;
    std::size_t m_channels;
    std::array<std::vector<std::uint8_t>, kBufferCount> m_buffers;
    std::array<WAVEHDR, kBufferCount> m_headers{};
    std::size_t m_next = 0;
    std::size_t m_taken = 0;
    std::string m_error;
};

}  // namespace

std::unique_ptr<SampleSource> OpenCaptureSource(const std::string& device, std::string& error,
                                                std::size_t channels) {
    unsigned id = WAVE_MAPPER;
    if (!FindWaveInDevice(device, id)) {
        error = device.empty() ? "no wave-in device" : "no wave-in device of that name";
        return nullptr;
    }
    const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    MMRESULT result = MMSYSERR_ERROR;
    const std::vector<std::size_t> counts = channels == kDeviceChannels
                                                ? std::vector<std::size_t>{kStereo, 1}
                                                : std::vector<std::size_t>{channels};
    for (const std::size_t count : counts) {
        for (const std::uint32_t rate : kRates) {
            WAVEFORMATEX format = SixteenBit(rate, static_cast<WORD>(count));
            HWAVEIN wave = nullptr;
            result = waveInOpen(&wave, id, &format, reinterpret_cast<DWORD_PTR>(event), 0,
                                CALLBACK_EVENT);
            if (result == MMSYSERR_NOERROR) {
                auto source = std::make_unique<WaveInCaptureSource>(wave, event, rate, count);
                if (!source->Start(error)) return nullptr;
                return source;
            }
            if (result != WAVERR_BADFORMAT) break;
        }
        if (result != WAVERR_BADFORMAT) break;
    }
    CloseHandle(event);
    error = WaveInFailure("cannot open", result);
    return nullptr;
}

}  // namespace quorvel::sound
