#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "air/sample_format.h"

namespace quorvel::sound {

class ReplacingFile;

// The header ahead of the samples: RIFF chunk, format chunk and data chunk header.
inline constexpr std::size_t kWaveHeaderBytes = 44;

// Writes a mono PCM WAVE file of 8-bit samples (16-bit if asked for; 44.1 kHz unless another rate
// is given) whose data length is declared up front: a 44-byte header, then exactly the appended
// sample bytes, no pad byte. A named
// file is replaced whole or not at all (see ReplacingFile): until Close it is written under a name
// of its own beside the target. The name "-" writes to standard output, for pipes. The
// writer keeps the bytes it wrote, so that they can be played as written even when
// another process replaces the file at once.
class WaveFileWriter {
public:
    explicit WaveFileWriter(std::string fileName,
                            std::uint32_t samplesPerSecond = air::kSamplesPerSecond,
                            std::uint16_t bitsPerSample = 8);
    ~WaveFileWriter();
    WaveFileWriter(const WaveFileWriter&) = delete;
    WaveFileWriter& operator=(const WaveFileWriter&) = delete;

    // Starts the new file and writes the header for `dataLength` sample bytes. Returns false
    // when the file cannot be created, or its header cannot be written.
    bool Open(std::uint32_t dataLength);

    // Appends `count` sample bytes as they are: at once to standard output, to a file when
    // it is closed.
    void Append(const std::uint8_t* samples, std::size_t count);

    // Closes the file and puts it in place. Returns true only when every byte reached the
    // file, the appended length equals the declared one and the file replaced the target: a
    // truncated sound file (a full disk) must never be played as if it were whole, nor
    // stand in for the earlier, whole one.
    bool Close();

    // Every byte appended since Open, header first, handed over (the writer keeps none).
    std::vector<std::uint8_t> TakeContents() { return std::move(m_contents); }

    // errno of the first failure, 0 when there was none.
    int Error() const { return m_error; }

private:
    void Fail(int error);
    void Put(const std::uint8_t* bytes, std::size_t count);

    std::string m_fileName;
    std::uint32_t m_samplesPerSecond;
    std::uint16_t m_bitsPerSample;
    std::unique_ptr<ReplacingFile> m_file;
    bool m_toStandardOutput = false;
    bool m_open = false;
    std::vector<std::uint8_t> m_contents;
    std::uint32_t m_declaredLength = 0;
    std::uint64_t m_appendedLength = 0;
    int m_error = 0;
};

// Opens, appends all `dataLength` sample bytes in one piece and closes. Returns true when the
// file was written completely; on false, `error` holds the errno that tells why. With
// `contents`, the bytes of the file as written are left there.
bool WriteWaveFile(const std::string& fileName, const std::uint8_t* samples,
                   std::uint32_t dataLength, int& error,
                   std::vector<std::uint8_t>* contents = nullptr,
                   std::uint32_t samplesPerSecond = air::kSamplesPerSecond,
                   std::uint16_t bitsPerSample = 8);

}  // namespace quorvel::sound
