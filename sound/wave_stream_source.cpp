#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "sound/pcm_stream_source.h"
#include "sound/sample_sources.h"
#include "sound/source_stop.h"
#include "sound/wave_format.h"

namespace quorvel::sound {

namespace {

constexpr std::size_t kChunkHeaderBytes = 8;
// The longest format chunk read: WAVE_FORMAT_EXTENSIBLE has 40 bytes; what follows is skipped.
constexpr std::size_t kFormatBytesRead = 40;

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool HasTag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Reads and drops `bytes` bytes; false when the input ends first.
bool Skip(ByteInput& input, std::uint64_t bytes) {
    std::array<std::uint8_t, 4096> scratch;
    while (bytes > 0) {
        const std::size_t piece =
            bytes < scratch.size() ? static_cast<std::size_t>(bytes) : scratch.size();
        const std::size_t got = input.Read({scratch.data(), piece});
        if (got == 0) return false;
        bytes -= got;
    }
    return true;
}

// Why the header ended early: a read error, a stop (Ctrl+C before the stream had begun), or
// what the bytes lacked.
std::string HeaderCut(const ByteInput& input, std::string lacking) {
    if (!input.Error().empty()) return input.Error();
    return SourceStopRequested() ? "stopped before the WAVE header was complete" : lacking;
}

bool IsNeededChunk(const std::uint8_t* tag) { return HasTag(tag, "fmt ") || HasTag(tag, "data"); }

struct OddChunk {
    std::array<std::uint8_t, 4> tag;
    std::uint32_t size;
    std::uint8_t padByte;
};

// A writer that left the pad byte out shows as a chunk we need starting at the supposed pad
// byte instead of one byte later.
bool LacksPadByte(const OddChunk& odd, const std::array<std::uint8_t, kChunkHeaderBytes>& header) {
    const std::uint8_t unpadded[4] = {odd.padByte, header[0], header[1], header[2]};
    return !IsNeededChunk(header.data()) && IsNeededChunk(unpadded);
}

}  // namespace

// Chunks before the data are taken in the order they come; a chunk's body is padded to an
// even length.
std::unique_ptr<SampleSource> OpenWaveSource(std::unique_ptr<ByteInput> input, std::string& error,
                                             ChannelUse use) {
    std::array<std::uint8_t, 12> riff;
    if (ReadFully(*input, riff) < riff.size() || !HasTag(riff.data(), "RIFF") ||
        !HasTag(riff.data() + 8, "WAVE")) {
        error = HeaderCut(*input, "not a RIFF/WAVE file");
        return nullptr;
    }
    bool haveFormat = false;
    WaveFormat format;
    PcmEncoding encoding = PcmEncoding::kUnsigned8;
    std::array<std::uint8_t, kChunkHeaderBytes> header;
    // After a skipped chunk of odd size: its tag, size and the byte taken as its pad byte.
    std::optional<OddChunk> oddChunk;
    while (ReadFully(*input, header) == header.size()) {
        if (oddChunk && LacksPadByte(*oddChunk, header)) {
            error = "the chunk \"" + std::string(oddChunk->tag.begin(), oddChunk->tag.end()) +
                    "\" has an odd size (" + std::to_string(oddChunk->size) +
                    ") but no pad byte after it";
            return nullptr;
        }
        oddChunk.reset();
        const std::uint32_t size = ReadU32(header.data() + 4);
        const std::uint64_t padded = std::uint64_t{size} + (size & 1u);
        if (HasTag(header.data(), "fmt ")) {
            std::array<std::uint8_t, kFormatBytesRead> body{};
            const std::size_t got =
                ReadFully(*input, std::span(body).first(std::min<std::size_t>(size, body.size())));
            const Result<WaveFormat> read = ReadWaveFormat(std::span(body).first(got));
            if (!read) {
                error = HeaderCut(*input, read.error());
                return nullptr;
            }
            format = *read;
            const Result<PcmEncoding> sampleEncoding = WaveSampleEncoding(format);
            if (!sampleEncoding) {
                error = sampleEncoding.error();
                return nullptr;
            }
            encoding = *sampleEncoding;
            haveFormat = true;
            if (!Skip(*input, padded - got)) break;
        } else if (HasTag(header.data(), "data")) {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return nullptr;
            }
            const std::size_t kept = use == ChannelUse::kAll ? format.channels : 1;
            // Streaming recorders write 0 before they know the length.
            if (size == 0) {
                return std::make_unique<PcmStreamSource>(
                    std::move(input), format.samplesPerSecond, encoding, format.channels, kept,
                    std::nullopt,
                    "the WAVE header gives the data size as 0: the samples were read to the end "
                    "of the input");
            }
            return std::make_unique<PcmStreamSource>(std::move(input), format.samplesPerSecond,
                                                     encoding, format.channels, kept, size);
        } else if ((size & 1u) == 0) {
            if (!Skip(*input, size)) break;
        } else {
            OddChunk odd{{header[0], header[1], header[2], header[3]}, size, 0};
            if (!Skip(*input, size) || ReadFully(*input, std::span(&odd.padByte, 1)) != 1) break;
            oddChunk = odd;
        }
    }
    error = HeaderCut(*input, haveFormat ? "no data chunk" : "no format chunk");
    return nullptr;
}

}  // namespace quorvel::sound
