#pragma once

#include "messages/decoded_messages.h"
#include "receive/stages/decoder_audio.h"

namespace quorvel::receive {

// Runs every stage over the recording, as decode does.
messages::DecodedSignals DecodeSignals(const stages::DecoderAudio& audio);

}  // namespace quorvel::receive
