#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <variant>
#include <vector>

#include "decoder_audio.h"
#include "decoder_stage.h"

// The chunk size in which whole recordings are fed, about what a sound card delivers at once.
inline constexpr std::size_t kWholeRecordingChunk = 4096;

// Runs one stage over a whole recording and returns the messages of type `Message` it found.
template <typename Message>
std::vector<Message> DecodeWholeRecording(DecoderStage& stage, const DecoderAudio& audio) {
    const std::span<const float> samples(audio.samples);
    for (std::size_t first = 0; first < samples.size(); first += kWholeRecordingChunk) {
        stage.Feed(samples.subspan(first, std::min(kWholeRecordingChunk, samples.size() - first)));
    }
    stage.Finish();
    std::vector<DecodedMessage> messages;
    stage.TakeMessages(messages);
    std::vector<Message> found;
    for (const DecodedMessage& message : messages) {
        if (const auto* typed = std::get_if<Message>(&message)) found.push_back(*typed);
    }
    return found;
}
