#include "receive/whole_recording.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "receive/streaming_decoder.h"

namespace quorvel::receive {

namespace {

// The chunk size in which whole recordings are fed, about what a sound card delivers at once.
constexpr std::size_t kChunkSamples = 4096;

}  // namespace

std::vector<messages::DecodedMessage> DecodeWholeRecording(const stages::DecoderAudio& audio,
                                                           const air::FiveToneStandard* standard) {
    if (!(audio.samplesPerSecond >= stages::kMinDecodeRate &&
          audio.samplesPerSecond <= stages::kMaxDecodeRate))
        return {};
    StreamingDecoder decoder(static_cast<std::uint32_t>(audio.samplesPerSecond), standard, true);
    const std::span<const float> samples(audio.samples);
    for (std::size_t first = 0; first < samples.size(); first += kChunkSamples) {
        decoder.Feed(samples.subspan(first, std::min(kChunkSamples, samples.size() - first)));
    }
    decoder.Finish();
    return decoder.TakeMessages();
}

}  // namespace quorvel::receive
