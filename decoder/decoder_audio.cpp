/*
 * Turns a WAVE file or headerless 16-bit samples into one channel of floats. Both loaders clear
 * the output first and fill it only after their checks have passed, so a failed load leaves it
 * empty.
 */
#include "decoder_audio.h"

#include "wave_file_reader.h"

namespace {

constexpr float kUnsigned8Scale = 1.0f / 128.0f;
constexpr float kSigned16Scale = 1.0f / 32768.0f;

// Both limits are inclusive. The message spells them out, so it must change along with the
// constants.
bool CheckRate(std::uint32_t samplesPerSecond, std::string& error) {
    if (samplesPerSecond >= kMinDecodeRate && samplesPerSecond <= kMaxDecodeRate) return true;
    error = "unsupported sample rate " + std::to_string(samplesPerSecond) + " Hz (8000 to 192000)";
    return false;
}

// Low byte first; the signed cast restores the sign: bytes 00 80 give -32768, scaled to -1.
float Signed16At(const std::uint8_t* p) {
    const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    return static_cast<float>(value) * kSigned16Scale;
}

}  // namespace

bool LoadWaveAudio(const std::vector<std::uint8_t>& bytes, DecoderAudio& audio,
                   std::string& error) {
    audio = DecoderAudio{};
    WaveContent content;
    if (!ParseWaveFile(bytes, content, error)) return false;
    if (content.channels > 2) {
        error = "unsupported WAVE format: " + std::to_string(content.channels) +
                " channels (mono or stereo)";
        return false;
    }
    if (content.bitsPerSample != 8 && content.bitsPerSample != 16) {
        error = "unsupported WAVE format: " + std::to_string(content.bitsPerSample) +
                "-bit samples (8 or 16 bit PCM)";
        return false;
    }
    if (!CheckRate(content.samplesPerSecond, error)) return false;

    // One sample for every channel: 4 bytes for 16-bit stereo. An incomplete frame at the end is
    // dropped by the division below.
    const std::size_t frameBytes = std::size_t{content.channels} * content.bitsPerSample / 8;
    const std::size_t frames = content.data.size() / frameBytes;
    audio.samplesPerSecond = content.samplesPerSecond;
    audio.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint8_t* first = content.data.data() + i * frameBytes;
        // Only the first channel is read. 8-bit samples are unsigned around 128, so 0 becomes -1
        // and 128 becomes 0.
        audio.samples[i] = content.bitsPerSample == 8
                               ? static_cast<float>(first[0] - 128) * kUnsigned8Scale
                               : Signed16At(first);
    }
    return true;
}

bool LoadRawAudio(const std::vector<std::uint8_t>& bytes, std::uint32_t samplesPerSecond,
                  DecoderAudio& audio, std::string& error) {
    audio = DecoderAudio{};
    if (!CheckRate(samplesPerSecond, error)) return false;
    audio.samplesPerSecond = samplesPerSecond;
    // An odd last byte is ignored: 5 bytes give 2 samples.
    audio.samples.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < audio.samples.size(); ++i) {
        audio.samples[i] = Signed16At(bytes.data() + 2 * i);
    }
    return true;
}
