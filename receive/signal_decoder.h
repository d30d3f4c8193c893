#pragma once

#include "decoded_messages.h"
#include "decoder_audio.h"

// Runs every stage over the recording, as decode does.
DecodedSignals DecodeSignals(const DecoderAudio& audio);
