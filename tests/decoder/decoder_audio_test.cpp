/*
 * Feeds byte buffers built in memory to the WAV and raw loaders and checks the samples, rate and
 * error text that come back. Malformed WAV cases start from one good file that is cut or patched
 * in a single field, so each rejection can be traced to one cause. The sound cases go on through
 * the FMS decoder, which shows that the loaded samples still carry the telegram.
 */
#include "decoder_audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fms_decoder.h"
#include "test_signals.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void SetU16(std::vector<std::uint8_t>& bytes, std::size_t offset, unsigned value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Low half first, as RIFF stores numbers: 384000 is 0x0005DC00 and becomes the bytes 00 DC 05 00.
void SetU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    SetU16(bytes, offset, value & 0xFFFF);
    SetU16(bytes, offset + 2, value >> 16);
}

// A hundred zero samples make 200 data bytes at 16 bit mono, the count the truncation test relies
// on.
DecoderAudio Silence(double rate) {
    DecoderAudio audio;
    audio.samplesPerSecond = rate;
    audio.samples.assign(100, 0.0f);
    return audio;
}

// Every malformed input gets a reason, never a crash; offsets are those of the canonical
// 44-byte header.
TEST(LoadWaveAudio, RejectsWhatIsNoSupportedWaveFile) {
    const std::vector<std::uint8_t> good = WaveBytes(Silence(22050), 16, 1);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // The cuts fall at chunk borders or inside a chunk: 12 bytes end after the WAVE tag, 30 leave
    // 10 of the format chunk's 16 bytes, and 36 end just before the data chunk.
    std::vector<Case> cases = {
        {"Empty", {}, "not a RIFF/WAVE file"},
        {"Text", Bytes("hello, this is not audio at all"), "not a RIFF/WAVE file"},
        {"HeaderOnly", std::vector<std::uint8_t>(good.begin(), good.begin() + 12),
         "no format chunk"},
        {"FormatCut", std::vector<std::uint8_t>(good.begin(), good.begin() + 30),
         "format chunk too short"},
        {"NoData", std::vector<std::uint8_t>(good.begin(), good.begin() + 36), "no data chunk"},
    };
    // Each call copies the good file afresh, so patches never add up. The name and reason are kept
    // as pointers and must outlive the cases, as string literals do.
    auto patched = [&](const char* name, std::size_t offset, unsigned value, bool wide,
                       const char* reason) {
        std::vector<std::uint8_t> bytes = good;
        if (wide) {
            SetU32(bytes, offset, value);
        } else {
            SetU16(bytes, offset, value);
        }
        cases.push_back({name, bytes, reason});
    };
    patched("FloatFormat", 20, 3, false, "not PCM");
    patched("ThreeChannels", 22, 3, false, "3 channels");
    patched("TwentyFourBit", 34, 24, false, "24-bit samples");
    patched("ZeroChannels", 22, 0, false, "invalid PCM format");
    patched("RateTooLow", 24, 4000, true, "4000 Hz");
    patched("RateTooHigh", 24, 384000, true, "384000 Hz");
    // Offset 16 holds the format chunk's size. Added to the body's offset 20 in 32 bits, this
    // value would wrap round to 4, back inside the header; the loader must run off the end
    // instead.
    patched("HugeChunkSize", 16, 0xFFFFFFF0u, true, "no data chunk");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecoderAudio audio;
        std::string error;
        EXPECT_FALSE(LoadWaveAudio(c.bytes, audio, error));
        // A substring is enough, so the message may say more than the reason.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(audio.samples.empty());
    }
}

TEST(LoadWaveAudio, ShortDataChunkIsTakenAsFarAsItGoes) {
    std::vector<std::uint8_t> bytes = WaveBytes(Silence(8000), 16, 1);
    // The header keeps its declared length while the data shrinks from 200 to 189 bytes.
    bytes.resize(bytes.size() - 11);
    DecoderAudio audio;
    std::string error;
    ASSERT_TRUE(LoadWaveAudio(bytes, audio, error)) << error;
    EXPECT_EQ(audio.samples.size(), 94u);  // 189 bytes left: 94 whole samples
}

// 8 and 16 bit, mono and stereo: the same telegram decodes from each; of two channels the
// first is read, even when the second carries a different signal.
TEST(LoadWaveAudio, EightAndSixteenBitMonoAndStereo) {
    DetachedPanel panel;
    const DecoderAudio status = Record(StatusSamples(panel, 4), Channel{22050.0});
    const DecoderAudio other = Record(StatusSamples(panel, 9), Channel{22050.0});
    for (const int bits : {8, 16}) {
        for (const int channels : {1, 2}) {
            SCOPED_TRACE(std::to_string(bits) + " bit, " + std::to_string(channels) + " channels");
            DecoderAudio audio;
            std::string error;
            ASSERT_TRUE(
                LoadWaveAudio(WaveBytes(status, bits, channels, other.samples), audio, error))
                << error;
            EXPECT_EQ(audio.samplesPerSecond, 22050.0);
            // Counted per channel: stereo must not double the length.
            EXPECT_EQ(audio.samples.size(), status.samples.size());
            const std::vector<FmsMessage> messages = DecodeFms(audio);
            ASSERT_EQ(messages.size(), 1u);
            // Nibble 8 carries the status; a 9 here would mean the second channel was read.
            EXPECT_EQ(messages[0].header.nibbles[8], 4);
            EXPECT_TRUE(messages[0].Valid());
        }
    }
}

TEST(LoadRawAudio, SignedLittleEndianAndRateRange) {
    DecoderAudio audio;
    std::string error;
    // 0x8000 is -32768; dividing by 32768 makes it exactly -1, while the largest positive value
    // stays just below 1.
    ASSERT_TRUE(LoadRawAudio({0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00, 0x42}, 22050, audio, error));
    ASSERT_EQ(audio.samples.size(), 3u);  // the odd last byte is ignored
    EXPECT_FLOAT_EQ(audio.samples[0], -1.0f);
    EXPECT_FLOAT_EQ(audio.samples[1], 32767.0f / 32768.0f);
    EXPECT_FLOAT_EQ(audio.samples[2], 1.0f / 32768.0f);
    // Empty input is accepted, so these four calls depend on the rate alone; both limits are
    // inclusive.
    EXPECT_TRUE(LoadRawAudio({}, 8000, audio, error));
    EXPECT_TRUE(LoadRawAudio({}, 192000, audio, error));
    EXPECT_FALSE(LoadRawAudio({}, 7999, audio, error));
    EXPECT_FALSE(LoadRawAudio({}, 192001, audio, error));
}

}  // namespace
