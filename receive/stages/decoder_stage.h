#pragma once

#include <memory>
#include <span>
#include <vector>

#include "messages/decoded_messages.h"

namespace quorvel::receive::stages {

// One decoder of the stream: takes the audio chunk by chunk, keeps only the window it needs,
// and yields each message as soon as it is complete.
class DecoderStage {
public:
    virtual ~DecoderStage() = default;

    virtual void Feed(std::span<const float> samples) = 0;
    // The input has ended: everything still pending is completed.
    virtual void Finish() = 0;
    // Moves the messages completed so far, in order of time, to the end of `messages`.
    virtual void TakeMessages(std::vector<messages::DecodedMessage>& messages) = 0;
    // No message reported later will start before this (seconds from the stream's start).
    virtual double SettledSeconds() const = 0;
    // A stage in the same state, which goes on independently of this one.
    virtual std::unique_ptr<DecoderStage> Clone() const = 0;
};

}  // namespace quorvel::receive::stages
