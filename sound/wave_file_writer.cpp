#include "sound/wave_file_writer.h"

#include <array>
#include <cerrno>
#include <utility>

#include "air/sample_format.h"
#include "sound/replacing_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace quorvel::sound {

namespace {

constexpr char kStandardOutputName[] = "-";

class HeaderBuilder {
public:
    // The reference to an array of five characters admits only four-letter literals; the closing
    // zero is not copied.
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

// RIFF chunk, "fmt " chunk for mono PCM of 8 or 16 bits, and the "data" chunk header.
// Sizes are final when written; the data has no pad byte, even at odd lengths.
std::array<std::uint8_t, kWaveHeaderBytes> MakeHeader(std::uint32_t dataLength,
                                                      std::uint32_t samplesPerSecond,
                                                      std::uint16_t bitsPerSample) {
    const auto bytesPerSample = static_cast<std::uint16_t>(bitsPerSample / 8);
    HeaderBuilder header;
    header.PutTag("RIFF");
    header.PutU32(dataLength + 36);
    header.PutTag("WAVE");
    header.PutTag("fmt ");
    header.PutU32(16);
    header.PutU16(1);                                  // PCM
    header.PutU16(1);                                  // mono
    header.PutU32(samplesPerSecond);                   // samples per second
    header.PutU32(samplesPerSecond * bytesPerSample);  // bytes per second
    header.PutU16(bytesPerSample);                     // block alignment
    header.PutU16(bitsPerSample);
    header.PutTag("data");
    header.PutU32(dataLength);
    return header.Bytes();
}

bool IsStandardOutput(const std::string& fileName) { return fileName == kStandardOutputName; }

}  // namespace

WaveFileWriter::WaveFileWriter(std::string fileName, std::uint32_t samplesPerSecond,
                               std::uint16_t bitsPerSample)
    : m_fileName(std::move(fileName)),
      m_samplesPerSecond(samplesPerSecond),
      m_bitsPerSample(bitsPerSample),
      m_toStandardOutput(IsStandardOutput(m_fileName)) {}

WaveFileWriter::~WaveFileWriter() {
    if (m_open) Close();
}

// A zero code becomes EIO, because a zero in m_error means success. Later errors do not replace
// the first.
void WaveFileWriter::Fail(int error) {
    if (m_error == 0) m_error = error != 0 ? error : EIO;
}

// A pipe gets each piece as it is made; a file gets all of it in one write at Close, as a
// file is only put in place once whole anyway (a write per piece cost more than making the
// samples).
void WaveFileWriter::Put(const std::uint8_t* bytes, std::size_t count) {
    m_contents.insert(m_contents.end(), bytes, bytes + count);
    if (!m_toStandardOutput) return;
    errno = 0;
    if (std::fwrite(bytes, 1, count, stdout) != count) Fail(errno);
}

bool WaveFileWriter::Open(std::uint32_t dataLength) {
    if (m_open) Close();
    m_error = 0;
    m_declaredLength = dataLength;
    m_appendedLength = 0;
    m_contents.clear();
    m_contents.reserve(kWaveHeaderBytes + dataLength);

    if (m_toStandardOutput) {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
    } else {
        m_file = std::make_unique<ReplacingFile>(m_fileName);
        if (!m_file->Create()) {
            Fail(m_file->Error());
            m_file.reset();
            return false;
        }
    }
    m_open = true;
    const auto header = MakeHeader(dataLength, m_samplesPerSecond, m_bitsPerSample);
    Put(header.data(), header.size());
    if (m_error != 0) {
        Close();
        return false;
    }
    return true;
}

void WaveFileWriter::Append(const std::uint8_t* samples, std::size_t count) {
    if (!m_open || m_error != 0 || count == 0) return;
    Put(samples, count);
    m_appendedLength += count;
}

bool WaveFileWriter::Close() {
    if (!m_open) return false;
    m_open = false;
    if (m_error == 0 && m_appendedLength != m_declaredLength) Fail(EIO);
    if (m_toStandardOutput) {
        errno = 0;
        if (std::fflush(stdout) != 0) Fail(errno);
    } else {
        // An incomplete file is discarded rather than put in place.
        if (m_error == 0 && !m_file->Write(m_contents.data(), m_contents.size())) {
            Fail(m_file->Error());
        }
        if (m_error == 0 && !m_file->Commit()) Fail(m_file->Error());
        m_file.reset();
    }
    return m_error == 0;
}

bool WriteWaveFile(const std::string& fileName, const std::uint8_t* samples,
                   std::uint32_t dataLength, int& error, std::vector<std::uint8_t>* contents,
                   std::uint32_t samplesPerSecond, std::uint16_t bitsPerSample) {
    WaveFileWriter writer(fileName, samplesPerSecond, bitsPerSample);
    if (writer.Open(dataLength)) {
        writer.Append(samples, dataLength);
        writer.Close();
    }
    error = writer.Error();
    if (contents) *contents = writer.TakeContents();
    return error == 0;
}

}  // namespace quorvel::sound
