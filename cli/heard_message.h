#pragma once

#include <string>

#include "cli/message_time.h"
#include "receive/stages/decoder_stage.h"

namespace quorvel::cli {

// A message as the monitor hands it on: what was decoded, on which channel, and when its
// first bit or tone was heard. With repeats collapsed, a message heard again within the
// window is not handed on itself; once the window has closed, a summary of the first with
// the count follows.
struct HeardMessage {
    std::string label;  // the channel's label; empty for the one channel of a plain decode
    messages::DecodedMessage message;
    double streamSeconds = 0.0;  // the start, from the start of its input
    WallClock::time_point heardAt{};
    int count = 1;         // for a summary: how often it was heard in all
    bool summary = false;  // the count of a collapsed message, not the message itself
};

// Where heard messages go: standard output, a broker, an alarm program. Take is called from
// the inputs' threads one at a time and must not wait for anything slow.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Take(const HeardMessage& heard) = 0;
    // The channel `label` has been read up to `decodedSeconds` of its input; `ended`: it
    // ends there (for this opening of its device).
    virtual void Progress(const std::string& /*label*/, double /*decodedSeconds*/, bool /*ended*/) {
    }
};

// The family a message belongs to, as topics and environment variables name it: "fms",
// "five-tone", "siren", "pocsag".
const char* FamilyName(const messages::DecodedMessage& message);

}  // namespace quorvel::cli
