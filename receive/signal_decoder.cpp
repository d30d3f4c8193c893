#include "receive/signal_decoder.h"

#include "receive/whole_recording.h"

DecodedSignals DecodeSignals(const DecoderAudio& audio) {
    const std::vector<DecodedMessage> messages = DecodeWholeRecording(audio);
    return DecodedSignals{MessagesOf<FmsMessage>(messages), MessagesOf<FiveToneCall>(messages)};
}
