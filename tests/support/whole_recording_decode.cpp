#include "tests/support/whole_recording_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "receive/streaming_decoder.h"

namespace quorvel {

namespace {

// The chunk size in which whole recordings are fed, about what a sound card delivers at once.
constexpr std::size_t kChunkSamples = 4096;

}  // namespace

std::vector<messages::DecodedMessage> DecodeWholeRecording(
    const receive::stages::DecoderAudio& audio, const air::FiveToneStandard* standard) {
    if (!(audio.samplesPerSecond >= receive::stages::kMinDecodeRate &&
          audio.samplesPerSecond <= receive::stages::kMaxDecodeRate)) {
        ADD_FAILURE() << "the decoder does not take " << audio.samplesPerSecond
                      << " samples per second";
        return {};
    }
    receive::StreamingDecoder decoder(static_cast<std::uint32_t>(audio.samplesPerSecond), standard,
                                      true);
    const std::span<const float> samples(audio.samples);
    for (std::size_t first = 0; first < samples.size(); first += kChunkSamples) {
        decoder.Feed(samples.subspan(first, std::min(kChunkSamples, samples.size() - first)));
    }
    decoder.Finish();
    return decoder.TakeMessages();
}

std::vector<messages::FmsMessage> DecodeFms(const receive::stages::DecoderAudio& audio) {
    return MessagesOf<messages::FmsMessage>(DecodeWholeRecording(audio));
}

std::vector<messages::FiveToneCall> DecodeFiveTone(const receive::stages::DecoderAudio& audio,
                                                   const air::FiveToneStandard* standard) {
    return MessagesOf<messages::FiveToneCall>(DecodeWholeRecording(audio, standard));
}

}  // namespace quorvel
