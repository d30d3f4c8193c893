// The WAVE reader with any bytes, and the writer with any samples. The reader must take
// what it reports from the bytes themselves: a PCM format it can describe and data that
// lies within the file behind the headers. The bytes, taken as samples, go through the
// writer and back through the reader: the file is whole (its length equals its header)
// and reads back as exactly those samples, 8-bit mono at 44100 samples per second.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/property.h"
#include "fuzz/scratch_directory.h"
#include "fuzz/wave_properties.h"
#include "sound/wave_file_reader.h"
#include "sound/wave_file_writer.h"

namespace {

void CheckParsedContent(const std::vector<std::uint8_t>& bytes) {
    const quorvel::Result<quorvel::sound::WaveContent> parsed =
        quorvel::sound::ParseWaveFile(bytes);
    if (!parsed) {
        quorvel::RequireProperty(!parsed.error().empty(), "a rejected file has a reason");
        return;
    }
    const quorvel::sound::WaveContent& content = *parsed;
    quorvel::RequireProperty(content.channels > 0 && content.samplesPerSecond > 0 &&
                                 content.bitsPerSample > 0 && content.bitsPerSample % 8 == 0,
                             "a PCM format the player can describe");
    quorvel::RequireProperty(content.data.size() + quorvel::sound::kWaveHeaderBytes <= bytes.size(),
                             "the data lies behind the headers, within the file");
}

void CheckWriterRoundTrip(const std::vector<std::uint8_t>& samples) {
    static const quorvel::ScratchDirectory directory("wave_file_reader_fuzzer");
    const std::string fileName = (directory.Path() / "TEMP.WAV").string();
    int error = 0;
    quorvel::RequireProperty(
        quorvel::sound::WriteWaveFile(fileName, samples.data(),
                                      static_cast<std::uint32_t>(samples.size()), error) &&
            error == 0,
        "the writer writes any samples");
    quorvel::RequireProperty(
        quorvel::RequireWholeSoundFile(quorvel::ReadFileBytes(fileName)) == samples.size(),
        "the header declares the samples written");

    const quorvel::Result<quorvel::sound::WaveContent> read =
        quorvel::sound::ReadWaveFile(fileName);
    quorvel::RequireProperty(read.has_value(), "the reader reads what the writer wrote");
    const quorvel::sound::WaveContent& content = *read;
    quorvel::RequireProperty(content.channels == 1 && content.samplesPerSecond == 44100 &&
                                 content.bitsPerSample == 8 && content.data == samples,
                             "the samples read back unchanged");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::vector<std::uint8_t> input(bytes, bytes + size);
    CheckParsedContent(input);
    CheckWriterRoundTrip(input);
    return 0;
}
