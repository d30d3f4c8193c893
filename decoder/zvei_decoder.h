#pragma once

#include <vector>

#include "decoded_messages.h"
#include "decoder_audio.h"

// Finds every ZVEI-1 five-tone call in the recording: five tones of about 70 ms of the ZVEI-1
// tone set in a row, framed by silence or other sound. A call heard twice is reported twice.
std::vector<ZveiCall> DecodeZvei(const DecoderAudio& audio);
