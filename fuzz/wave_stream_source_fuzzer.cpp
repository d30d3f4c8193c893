// The WAVE stream source with any bytes, handed out in pieces as a pipe hands them out.
// The first byte chooses the piece and the chunk size; the rest is the stream. Whatever the
// pieces, the source reads the same samples, each within -1 .. +1; and where the
// whole-file reader takes the bytes as PCM, both find the same number of frames.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/property.h"
#include "sound/sample_sources.h"
#include "sound/wave_file_reader.h"

namespace {

std::vector<float> ReadAll(quorvel::sound::SampleSource& source, std::size_t chunk) {
    std::vector<float> all, buffer(chunk);
    while (const std::size_t got = source.Read(buffer)) {
        all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + (bytes[0] & 0x0F);
    const std::size_t chunk = 1 + (bytes[0] >> 4) * 97;
    const std::vector<std::uint8_t> stream(bytes + 1, bytes + size);

    std::string error;
    std::unique_ptr<quorvel::sound::SampleSource> whole =
        quorvel::sound::OpenWaveSource(quorvel::sound::OpenMemoryInput(stream), error);
    if (!whole) {
        quorvel::RequireProperty(!error.empty(), "a refused stream has a reason");
        quorvel::RequireProperty(
            !quorvel::sound::OpenWaveSource(quorvel::sound::OpenMemoryInput(stream, piece), error),
            "pieces do not change whether a stream is taken");
        return 0;
    }
    quorvel::RequireProperty(whole->SamplesPerSecond() > 0, "a rate to read at");
    const std::vector<float> samples = ReadAll(*whole, 4096);
    for (const float sample : samples) {
        quorvel::RequireProperty(sample >= -1.0f && sample <= 1.0f, "samples within full scale");
    }
    std::unique_ptr<quorvel::sound::SampleSource> pieces =
        quorvel::sound::OpenWaveSource(quorvel::sound::OpenMemoryInput(stream, piece), error);
    quorvel::RequireProperty(pieces && ReadAll(*pieces, chunk) == samples,
                             "the same samples, however the stream arrives");

    const quorvel::Result<quorvel::sound::WaveContent> content =
        quorvel::sound::ParseWaveFile(stream);
    if (content && content->bitsPerSample <= 32) {
        const std::size_t frameBytes = std::size_t{content->channels} * content->bitsPerSample / 8;
        quorvel::RequireProperty(samples.size() == content->data.size() / frameBytes,
                                 "as many frames as the whole-file reader finds");
    }
    return 0;
}
