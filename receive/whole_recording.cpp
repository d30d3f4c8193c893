#include "receive/whole_recording.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "receive/streaming_decoder.h"

namespace {

// The chunk size in which whole recordings are fed, about what a sound card delivers at once.
constexpr std::size_t kChunkSamples = 4096;

}  // namespace

std::vector<DecodedMessage> DecodeWholeRecording(const DecoderAudio& audio,
                                                 const FiveToneStandard* standard) {
    if (!(audio.samplesPerSecond >= kMinDecodeRate && audio.samplesPerSecond <= kMaxDecodeRate))
        return {};
    StreamingDecoder decoder(static_cast<std::uint32_t>(audio.samplesPerSecond), standard, true);
    const std::span<const float> samples(audio.samples);
    for (std::size_t first = 0; first < samples.size(); first += kChunkSamples) {
        decoder.Feed(samples.subspan(first, std::min(kChunkSamples, samples.size() - first)));
    }
    decoder.Finish();
    return decoder.TakeMessages();
}
