#include "wave_file_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint16_t kFormatPcm = 1;
// WAVE_FORMAT_EXTENSIBLE: the real format tag is in the first two bytes of the sub-format.
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool HasTag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

bool IsNeededChunk(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return bytes.size() >= offset + 8 &&
           (HasTag(bytes.data() + offset, "fmt ") || HasTag(bytes.data() + offset, "data"));
}

// True when the chunk after an odd-sized one starts at `unpadded`, not one byte later.
bool LacksPadByte(const std::vector<std::uint8_t>& bytes, std::size_t unpadded) {
    return IsNeededChunk(bytes, unpadded) && !IsNeededChunk(bytes, unpadded + 1);
}

}  // namespace

bool ParseWaveFile(const std::vector<std::uint8_t>& bytes, WaveContent& content,
                   std::string& error) {
    content = WaveContent{};
    if (bytes.size() < 12 || !HasTag(bytes.data(), "RIFF") || !HasTag(bytes.data() + 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return false;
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
            if (size < 16) {
                error = "format chunk too short";
                return false;
            }
            std::uint16_t tag = ReadU16(body);
            if (tag == kFormatExtensible && size >= 26) tag = ReadU16(body + 24);
            if (tag != kFormatPcm) {
                error = "not PCM (format tag " + std::to_string(tag) + ")";
                return false;
            }
            content.channels = ReadU16(body + 2);
            content.samplesPerSecond = ReadU32(body + 4);
            content.bitsPerSample = ReadU16(body + 14);
            if (content.channels == 0 || content.samplesPerSecond == 0 ||
                content.bitsPerSample == 0 || content.bitsPerSample % 8 != 0) {
                error = "invalid PCM format";
                return false;
            }
            haveFormat = true;
        } else if (HasTag(chunk, "data")) {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return false;
            }
            content.data.assign(body, body + size);
            return true;
        }
        // Chunks are padded to an even length. A writer that left the pad byte out shows
        // as a chunk we need starting right after the odd one instead of one byte later.
        if ((size & 1u) != 0 && LacksPadByte(bytes, offset + 8 + size)) {
            error = "the chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                    "\" has an odd size (" + std::to_string(size) + ") but no pad byte after it";
            return false;
        }
        const std::size_t advance = 8 + size + (size & 1u);
        if (advance > bytes.size() - offset) break;
        offset += advance;
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

bool ReadWaveFile(const std::string& fileName, WaveContent& content, std::string& error) {
    // stdio rather than a stream: a read error (a directory, a vanished device) is a result
    // to report, not an exception.
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) {
        error = "cannot open " + fileName + ": " + std::strerror(errno);
        return false;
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
        error = "cannot read " + fileName + ": " + std::strerror(readErrno);
        return false;
    }
    return ParseWaveFile(bytes, content, error);
}
