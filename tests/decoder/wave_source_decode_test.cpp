// The decoder behind the WAVE stream source, as decode runs them: 8 and 16 bit, mono and
// stereo, the same telegram decodes from each; of two channels the first is read, even when
// the second carries a different signal.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "receive/streaming_decoder.h"
#include "sound/sample_sources.h"
#include "tests/support/test_signals.h"
#include "tests/support/whole_recording_decode.h"

namespace quorvel {

namespace {

std::vector<messages::FmsMessage> DecodeWaveStream(const std::vector<std::uint8_t>& file) {
    std::string error;
    const std::unique_ptr<sound::SampleSource> source =
        sound::OpenWaveSource(sound::OpenMemoryInput(file), error);
    EXPECT_TRUE(source) << error;
    if (!source) return {};
    EXPECT_EQ(source->SamplesPerSecond(), 22050u);
    receive::StreamingDecoder decoder(source->SamplesPerSecond());
    std::vector<messages::DecodedMessage> messages;
    std::vector<float> chunk(4096);
    while (const std::size_t got = source->Read(chunk)) {
        decoder.Feed(std::span<const float>(chunk).first(got));
        for (messages::DecodedMessage& message : decoder.TakeMessages())
            messages.push_back(message);
    }
    decoder.Finish();
    for (messages::DecodedMessage& message : decoder.TakeMessages()) messages.push_back(message);
    return MessagesOf<messages::FmsMessage>(messages);
}

TEST(WaveSourceDecode, EightAndSixteenBitMonoAndStereo) {
    panel::DetachedPanel panel;
    const receive::stages::DecoderAudio status = Record(StatusSamples(panel, 4), Channel{22050.0});
    const receive::stages::DecoderAudio other = Record(StatusSamples(panel, 9), Channel{22050.0});
    for (const int bits : {8, 16}) {
        for (const int channels : {1, 2}) {
            SCOPED_TRACE(std::to_string(bits) + " bit, " + std::to_string(channels) + " channels");
            const std::vector<messages::FmsMessage> messages =
                DecodeWaveStream(WaveBytes(status, bits, channels, other.samples));
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].header.nibbles[8], 4);
            EXPECT_TRUE(messages[0].Valid());
        }
    }
}

}  // namespace

}  // namespace quorvel
