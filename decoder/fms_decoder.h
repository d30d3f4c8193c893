#pragma once

#include <vector>

#include "decoded_messages.h"
#include "decoder_audio.h"

// Finds every FMS transmission in the recording (preamble and synchronisation bits), reads
// its frames with a bit clock that follows the sender and reports what they carry, in order
// of time. Frames whose check value fails are reported too, marked as such.
std::vector<FmsMessage> DecodeFms(const DecoderAudio& audio);
