#include "sound/pcm_stream_source.h"

#include <algorithm>
#include <cstring>

#include "sound/sample_sources.h"
#include "sound/source_stop.h"

namespace quorvel::sound {

namespace {

// Bytes taken from the input at most per Read: a few tens of milliseconds at any rate.
constexpr std::size_t kReadBytes = 16384;

}  // namespace

PcmStreamSource::PcmStreamSource(std::unique_ptr<ByteInput> input, std::uint32_t samplesPerSecond,
                                 PcmEncoding encoding, std::size_t channels, std::size_t kept,
                                 std::optional<std::uint64_t> byteLimit, std::string note)
    : m_input(std::move(input)),
      m_samplesPerSecond(samplesPerSecond),
      m_encoding(encoding),
      m_channels(channels),
      m_kept(kept),
      m_frameBytes(BytesPerSample(encoding) * channels),
      m_bytesLeft(byteLimit),
      m_byteLimit(byteLimit),
      m_note(std::move(note)),
      m_buffer(std::max(kReadBytes, m_frameBytes)) {}

std::size_t PcmStreamSource::Read(std::span<float> samples, const ReadDeadline& deadline) {
    const std::size_t frameRoom = samples.size() / m_kept;
    if (frameRoom == 0) return 0;
    // Only as many bytes as the caller has room for, and whole frames are delivered as soon
    // as they are there: nothing waits in the buffer for more input.
    const std::size_t wanted =
        std::max(m_frameBytes, std::min(m_buffer.size(), frameRoom * m_frameBytes));
    while (m_buffered < m_frameBytes) {
        std::size_t room = wanted - m_buffered;
        if (m_bytesLeft)
            room = static_cast<std::size_t>(std::min<std::uint64_t>(room, *m_bytesLeft));
        if (room == 0) break;
        const std::size_t got = m_input->Read({m_buffer.data() + m_buffered, room}, deadline);
        if (got == 0 && deadline.Passed()) break;  // no end: nothing came in time
        if (got == 0) {
            // A recorder that wrote the header before it knew the length (a stop asked for
            // ends the input early by design).
            if (m_bytesLeft && m_note.empty() && m_input->Error().empty() &&
                !SourceStopRequested()) {
                m_note = "the WAVE header gives " + std::to_string(*m_byteLimit) +
                         " bytes of samples, the input ended after " +
                         std::to_string(*m_byteLimit - *m_bytesLeft) + ": read to its end";
            }
            break;
        }
        m_buffered += got;
        if (m_bytesLeft) *m_bytesLeft -= got;
    }
    const std::size_t frames = std::min(frameRoom, m_buffered / m_frameBytes);
    if (frames == 0) return 0;
    ConvertChannels({m_buffer.data(), frames * m_frameBytes}, m_encoding, m_channels, m_kept,
                    samples.first(frames * m_kept));
    m_buffered -= frames * m_frameBytes;
    std::memmove(m_buffer.data(), m_buffer.data() + frames * m_frameBytes, m_buffered);
    return frames * m_kept;
}

std::unique_ptr<SampleSource> OpenRawSource(std::unique_ptr<ByteInput> input,
                                            std::uint32_t samplesPerSecond, std::size_t channels,
                                            ChannelUse use) {
    return std::make_unique<PcmStreamSource>(std::move(input), samplesPerSecond,
                                             PcmEncoding::kSigned16, channels,
                                             use == ChannelUse::kAll ? channels : 1, std::nullopt);
}

}  // namespace quorvel::sound
