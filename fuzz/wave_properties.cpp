#include "fuzz/wave_properties.h"

#include <algorithm>
#include <array>

#include "air/telegram_buffer.h"
#include "fuzz/property.h"
#include "samples/five_tone_alarm.h"
#include "samples/fsk_modulator.h"
#include "sound/wave_file_writer.h"

namespace quorvel {

namespace {

// Offsets 8 to 39: "WAVE", the format chunk of 8-bit mono PCM at 44100 samples per second,
// and the data chunk's identifier.
constexpr std::array<std::uint8_t, 32> kFixedHeaderPart = {
    'W',  'A',  'V', 'E', 'f',  'm',  't', ' ', 16, 0, 0, 0, 1,   0,   1,   0,
    0x44, 0xAC, 0,   0,   0x44, 0xAC, 0,   0,   1,  0, 8, 0, 'd', 'a', 't', 'a'};

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) |
           (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

}  // namespace

std::uint32_t RequireWholeSoundFile(const std::vector<std::uint8_t>& bytes) {
    RequireProperty(bytes.size() >= sound::kWaveHeaderBytes, "sound file holds its 44-byte header");
    RequireProperty(std::equal(bytes.begin(), bytes.begin() + 4, "RIFF"), "RIFF identifier");
    RequireProperty(std::equal(kFixedHeaderPart.begin(), kFixedHeaderPart.end(), bytes.begin() + 8),
                    "format chunk of 8-bit mono 44.1 kHz PCM");
    const std::uint32_t dataLength = U32At(bytes, 40);
    RequireProperty(bytes.size() == sound::kWaveHeaderBytes + dataLength,
                    "file length equals 44 + the data size of its header");
    RequireProperty(U32At(bytes, 4) == dataLength + 36, "RIFF size equals the data size + 36");
    return dataLength;
}

bool IsSignalLength(std::uint32_t dataLength) {
    if (dataLength == samples::kAlarmSamples) return true;
    for (int frames = 1; frames <= air::kMaxFrames; ++frames) {
        if (dataLength == samples::TelegramSampleCount(frames)) return true;
    }
    return false;
}

}  // namespace quorvel
