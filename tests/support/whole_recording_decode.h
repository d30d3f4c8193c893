#pragma once

#include <variant>
#include <vector>

#include "air/five_tone_tables.h"
#include "receive/stages/decoder_audio.h"
#include "receive/stages/decoder_stage.h"

namespace quorvel::receive {

// Runs the streaming decoder over a whole recording chunk by chunk, as decode does, and
// returns every message, measured, in order of time; nothing at a rate it does not take.
// Five-tone calls of every standard, or only of `standard`.
std::vector<messages::DecodedMessage> DecodeWholeRecording(
    const stages::DecoderAudio& audio, const air::FiveToneStandard* standard = nullptr);

// The messages of one type among `messages`.
template <typename Message>
std::vector<Message> MessagesOf(const std::vector<messages::DecodedMessage>& messages) {
    std::vector<Message> found;
    for (const messages::DecodedMessage& message : messages) {
        if (const auto* typed = std::get_if<Message>(&message)) found.push_back(*typed);
    }
    return found;
}

}  // namespace quorvel::receive
