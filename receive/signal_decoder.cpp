#include "receive/signal_decoder.h"

#include "receive/whole_recording.h"

namespace quorvel::receive {

messages::DecodedSignals DecodeSignals(const stages::DecoderAudio& audio) {
    const std::vector<messages::DecodedMessage> messages = DecodeWholeRecording(audio);
    return messages::DecodedSignals{MessagesOf<messages::FmsMessage>(messages),
                                    MessagesOf<messages::FiveToneCall>(messages)};
}

}  // namespace quorvel::receive
