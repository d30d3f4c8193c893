#include "sound/wave_file_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sound/wave_format.h"

namespace quorvel::sound {

namespace {

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool HasTag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace

Result<WaveContent> ParseWaveFile(const std::vector<std::uint8_t>& bytes) {
    WaveContent content;
    if (bytes.size() < 12 || !HasTag(bytes.data(), "RIFF") || !HasTag(bytes.data() + 8, "WAVE")) {
        return Error{"not a RIFF/WAVE file"};
    }
    bool haveFormat = false;
    std::size_t offset = 12;
    while (bytes.size() - offset >= 8) {
        const std::uint8_t* chunk = bytes.data() + offset;
        const std::uint32_t declared = ReadU32(chunk + 4);
        const std::size_t available = bytes.size() - offset - 8;
        const std::size_t size = declared < available ? declared : available;
        const std::uint8_t* body = chunk + 8;

        if (HasTag(chunk, "fmt ")) {
            const Result<WaveFormat> read = ReadWaveFormat({body, size});
            if (!read) return Error{read.error()};
            const WaveFormat& format = *read;
            if (format.formatTag != kWaveFormatPcm) {
                return Error{"not PCM (format tag " + std::to_string(format.formatTag) + ")"};
            }
            content.channels = format.channels;
            content.samplesPerSecond = format.samplesPerSecond;
            content.bitsPerSample = format.bitsPerSample;
            if (content.channels == 0 || content.samplesPerSecond == 0 ||
                content.bitsPerSample == 0 || content.bitsPerSample % 8 != 0) {
                return Error{"invalid PCM format"};
            }
            haveFormat = true;
        } else if (HasTag(chunk, "data")) {
            if (!haveFormat) {
                return Error{"data chunk before the format chunk"};
            }
            // A recorder that streams writes the size before it knows it, as 0: the samples
            // then run to the end of the file, as the streaming reader takes them too.
            const std::size_t dataSize = declared == 0 ? available : size;
            content.data.assign(body, body + dataSize);
            return content;
        }
        // Chunks are padded to an even length.
        const std::size_t advance = 8 + size + (size & 1u);
        if (advance > bytes.size() - offset) break;
        offset += advance;
    }
    return Error{haveFormat ? "no data chunk" : "no format chunk"};
}

Result<WaveContent> ReadWaveFile(const std::string& fileName) {
    // stdio rather than a stream: a read error (a directory, a vanished device) is a result
    // to report, not an exception.
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) {
        return Error{"cannot open " + fileName + ": " + std::strerror(errno)};
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const bool readError = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (readError) {
        return Error{"cannot read " + fileName + ": " + std::strerror(readErrno)};
    }
    return ParseWaveFile(bytes);
}

}  // namespace quorvel::sound
