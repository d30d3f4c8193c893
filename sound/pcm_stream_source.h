#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sound/byte_input.h"
#include "sound/pcm_encoding.h"
#include "sound/sample_source.h"

namespace quorvel::sound {

// Interleaved PCM frames from a byte input, converted chunk by chunk to their first `kept`
// channels. A frame split between two reads of the input is kept until its rest arrives; a
// part frame at the end is dropped.
class PcmStreamSource final : public SampleSource {
public:
    // `byteLimit`: the bytes that belong to the samples (a WAVE data chunk), or none for all
    // until the end of the input; `note`: what Note() says from the start.
    PcmStreamSource(std::unique_ptr<ByteInput> input, std::uint32_t samplesPerSecond,
                    PcmEncoding encoding, std::size_t channels, std::size_t kept,
                    std::optional<std::uint64_t> byteLimit, std::string note = {});

    std::uint32_t SamplesPerSecond() const override { return m_samplesPerSecond; }
    std::size_t Channels() const override { return m_kept; }
    using SampleSource::Read;
    std::size_t Read(std::span<float> samples, const ReadDeadline& deadline) override;
    std::string Error() const override { return m_input->Error(); }
    // Also says so when the input ended before the bytes of `byteLimit`.
    std::string Note() const override { return m_note; }

private:
    std::unique_ptr<ByteInput> m_input;
    std::uint32_t m_samplesPerSecond;
    PcmEncoding m_encoding;
    std::size_t m_channels;
    std::size_t m_kept;
    std::size_t m_frameBytes;
    std::optional<std::uint64_t> m_bytesLeft;
    std::optional<std::uint64_t> m_byteLimit;
    std::string m_note;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_buffered = 0;
};

}  // namespace quorvel::sound
