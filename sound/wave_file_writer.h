#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The header ahead of the samples: RIFF chunk, format chunk and data chunk header.
inline constexpr std::size_t kWaveHeaderBytes = 44;

// Writes an 8-bit mono 44.1 kHz PCM WAVE file whose data length is declared up front: a
// 44-byte header, then exactly the appended sample bytes, no pad byte. The file is written
// unbuffered, so every Append reaches the file system at once. The name "-" writes to
// standard output, for pipes.
class WaveFileWriter {
public:
    explicit WaveFileWriter(std::string fileName);
    ~WaveFileWriter();
    WaveFileWriter(const WaveFileWriter&) = delete;
    WaveFileWriter& operator=(const WaveFileWriter&) = delete;

    // Creates or truncates the file and writes the header for `dataLength` sample bytes.
    // Returns false when the file cannot be created, or its header cannot be written.
    bool Open(std::uint32_t dataLength);

    // Appends `count` sample bytes as they are.
    void Append(const std::uint8_t* samples, std::size_t count);

    // Closes the file. Returns true only when every byte reached the file, the appended
    // length equals the declared one and the close succeeded: a truncated sound file
    // (a full disk) must never be played as if it were whole.
    bool Close();

    // errno of the first failure, 0 when there was none.
    int Error() const { return m_error; }

private:
    void Fail(int error);

    std::string m_fileName;
    std::FILE* m_file = nullptr;
    std::uint32_t m_declaredLength = 0;
    std::uint64_t m_appendedLength = 0;
    int m_error = 0;
};

// Opens, appends all `dataLength` samples in one piece and closes. Returns true when the
// file was written completely; on false, `error` holds the errno that tells why.
bool WriteWaveFile(const std::string& fileName, const std::uint8_t* samples,
                   std::uint32_t dataLength, int& error);
