#pragma once

#include <cstdint>
#include <vector>

#include "messages/pocsag_message.h"

namespace quorvel {

// The baseband of `codewords` (behind the preamble) as the decoders read it, -1 .. +1.
std::vector<float> PocsagAudio(const std::vector<std::uint32_t>& codewords, int bitRate,
                               std::uint32_t samplesPerSecond, bool inverted);

// The transmission of `calls`; fails the test when they cannot be sent.
std::vector<std::uint32_t> PocsagCodewords(const std::vector<messages::PocsagCall>& calls);

// Everything a receiver hands out for `audio`, fed in pieces of `chunk` samples.
std::vector<messages::PocsagMessage> ReceivePocsag(const std::vector<float>& audio,
                                                   std::uint32_t samplesPerSecond,
                                                   std::size_t chunk);

}  // namespace quorvel
