#include "wave_file_writer.h"

#include <array>
#include <cerrno>
#include <utility>

#include "sample_format.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr char kStandardOutputName[] = "-";

class HeaderBuilder {
public:
    void PutTag(const char (&tag)[5]) {
        for (int i = 0; i < 4; ++i) m_bytes[m_size++] = static_cast<std::uint8_t>(tag[i]);
    }
    void PutU16(std::uint16_t value) {
        m_bytes[m_size++] = static_cast<std::uint8_t>(value & 0xFF);
        m_bytes[m_size++] = static_cast<std::uint8_t>(value >> 8);
    }
    void PutU32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            m_bytes[m_size++] = static_cast<std::uint8_t>((value >> shift) & 0xFF);
        }
    }
    const std::array<std::uint8_t, kWaveHeaderBytes>& Bytes() const { return m_bytes; }

private:
    std::array<std::uint8_t, kWaveHeaderBytes> m_bytes{};
    std::size_t m_size = 0;
};

// RIFF chunk, "fmt " chunk for 8-bit mono PCM at 44.1 kHz, and the "data" chunk header.
// Sizes are final when written; the data has no pad byte, even at odd lengths.
std::array<std::uint8_t, kWaveHeaderBytes> MakeHeader(std::uint32_t dataLength) {
    HeaderBuilder header;
    header.PutTag("RIFF");
    header.PutU32(dataLength + 36);
    header.PutTag("WAVE");
    header.PutTag("fmt ");
    header.PutU32(16);
    header.PutU16(1);                  // PCM
    header.PutU16(1);                  // mono
    header.PutU32(kSamplesPerSecond);  // samples per second
    header.PutU32(kSamplesPerSecond);  // bytes per second: one byte per sample
    header.PutU16(1);                  // block alignment
    header.PutU16(8);                  // bits per sample
    header.PutTag("data");
    header.PutU32(dataLength);
    return header.Bytes();
}

bool IsStandardOutput(const std::string& fileName) { return fileName == kStandardOutputName; }

}  // namespace

WaveFileWriter::WaveFileWriter(std::string fileName) : m_fileName(std::move(fileName)) {}

WaveFileWriter::~WaveFileWriter() {
    if (m_file) Close();
}

void WaveFileWriter::Fail(int error) {
    if (m_error == 0) m_error = error != 0 ? error : EIO;
}

bool WaveFileWriter::Open(std::uint32_t dataLength) {
    if (m_file) Close();
    m_error = 0;
    m_declaredLength = dataLength;
    m_appendedLength = 0;

    if (IsStandardOutput(m_fileName)) {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        m_file = stdout;
    } else {
        errno = 0;
        m_file = std::fopen(m_fileName.c_str(), "wb");
        if (!m_file) {
            Fail(errno);
            return false;
        }
    }
    // Unbuffered: every write goes straight to the file, so a failure shows where it happens.
    std::setvbuf(m_file, nullptr, _IONBF, 0);

    const auto header = MakeHeader(dataLength);
    errno = 0;
    if (std::fwrite(header.data(), 1, header.size(), m_file) != header.size()) {
        Fail(errno);
        Close();
        return false;
    }
    return true;
}

void WaveFileWriter::Append(const std::uint8_t* samples, std::size_t count) {
    if (!m_file || m_error != 0 || count == 0) return;
    errno = 0;
    if (std::fwrite(samples, 1, count, m_file) != count) Fail(errno);
    m_appendedLength += count;
}

bool WaveFileWriter::Close() {
    if (!m_file) return false;
    errno = 0;
    if (IsStandardOutput(m_fileName)) {
        if (std::fflush(m_file) != 0) Fail(errno);
    } else if (std::fclose(m_file) != 0) {
        Fail(errno);
    }
    m_file = nullptr;
    if (m_error == 0 && m_appendedLength != m_declaredLength) Fail(EIO);
    return m_error == 0;
}

bool WriteWaveFile(const std::string& fileName, const std::uint8_t* samples,
                   std::uint32_t dataLength, int& error) {
    WaveFileWriter writer(fileName);
    if (writer.Open(dataLength)) {
        writer.Append(samples, dataLength);
        writer.Close();
    }
    error = writer.Error();
    return error == 0;
}
