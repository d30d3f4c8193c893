#pragma once

#include "decoded_messages.h"
#include "decoder_audio.h"

// Runs the FMS and the ZVEI-1 decoders over the recording.
DecodedSignals DecodeSignals(const DecoderAudio& audio);
