#pragma once

#include <variant>
#include <vector>

#include "air/five_tone_tables.h"
#include "messages/decoded_messages.h"
#include "receive/stages/decoder_audio.h"

namespace quorvel {

// Runs the streaming decoder over a whole recording chunk by chunk, as decode does, and
// returns every message, measured, in order of time. Five-tone calls of every standard, or
// only of `standard`. A rate the decoder does not take fails the test.
std::vector<messages::DecodedMessage> DecodeWholeRecording(
    const receive::stages::DecoderAudio& audio, const air::FiveToneStandard* standard = nullptr);

// The messages of one type among `messages`.
template <typename Message>
std::vector<Message> MessagesOf(const std::vector<messages::DecodedMessage>& messages) {
    std::vector<Message> found;
    for (const messages::DecodedMessage& message : messages) {
        if (const auto* typed = std::get_if<Message>(&message)) found.push_back(*typed);
    }
    return found;
}

// The FMS messages, or the five-tone calls, of a whole recording decoded as decode does.
std::vector<messages::FmsMessage> DecodeFms(const receive::stages::DecoderAudio& audio);
std::vector<messages::FiveToneCall> DecodeFiveTone(const receive::stages::DecoderAudio& audio,
                                                   const air::FiveToneStandard* standard = nullptr);

}  // namespace quorvel
