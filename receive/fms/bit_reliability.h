#pragma once

#include <span>

#include "messages/decoded_messages.h"

namespace quorvel::receive::fms {

// How firmly the soft bits of one transmission say 1 or 0, as a log-likelihood ratio per
// unit of soft value.
struct BitReliability {
    double llrPerSoft = 0.0;
};

// From the soft values at the centres of the twenty preamble and synchronisation bits, whose
// values are known, from bit `firstHeardBit` on: their mean m and spread s give each bit a
// log-likelihood ratio of about 2 m |soft| / s^2.
BitReliability MeasureReliability(std::span<const float, 20> preambleSoft,
                                  std::size_t firstHeardBit);

// The same from soft values of bits whose values are known, each turned so that it is positive
// for the bit that was sent.
BitReliability ReliabilityOfKnownBits(std::span<const float> towardSent);

// The frame that 48 soft bits (air order) spell, whether its check value holds, and whether it
// is valid: the check value holds and its four weakest bits together carry a log-likelihood
// ratio of at least 4. Every other frame differs in at least four bits (the distance of the
// check code), so those four bound how well another frame would explain the sound. In noise
// a frame read with errors passes the 7-bit check 1 time in 256; this turns nearly all of
// those away, while clean frames pass far above it and at 0 dB SNR 99.8 % still pass.
messages::HeardFrame FrameFromSoftBits(std::span<const float, air::kFmsBitsPerFrame> softBits,
                                       BitReliability reliability);

}  // namespace quorvel::receive::fms
