/*
 * Hands one recording to both decoders, FMS first, and bundles their results.
 */
#include "signal_decoder.h"

#include "fms_decoder.h"
#include "zvei_decoder.h"

DecodedSignals DecodeSignals(const DecoderAudio& audio) {
    return DecodedSignals{DecodeFms(audio), DecodeZvei(audio)};
}
