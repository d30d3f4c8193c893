#pragma once

#include "messages/decoded_messages.h"
#include "receive/stages/decoder_audio.h"

// Runs every stage over the recording, as decode does.
DecodedSignals DecodeSignals(const DecoderAudio& audio);
