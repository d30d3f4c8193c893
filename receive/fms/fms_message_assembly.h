#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "messages/decoded_messages.h"

namespace quorvel::receive::fms {

// What was heard of one FMS transmission: the whole frames that followed the preamble back to
// back and, when the second frame broke off after its first three cells (a location
// follow-up), those three cells.
struct HeardTransmission {
    double startSeconds = 0.0;
    std::vector<messages::HeardFrame> frames;
    bool followUpCut = false;
    std::array<std::uint8_t, 3> followUpCells{};
    bool followUpClear = false;  // every bit of the three cells heard firmly
};

// Whether `frame`, heard right behind `frames`, belongs to the same transmission: the first
// frame always does; a short text goes on behind its header only with text telegrams, and
// once the count slot's number of them is reached, only with further valid text telegrams
// (the slot leaves that number open between two values 8 apart). So a status that merely
// looks like a header, or a whole short text, does not swallow a telegram that follows it.
bool ContinuesChain(const std::vector<messages::HeardFrame>& frames,
                    const messages::HeardFrame& frame);
// True when `frames` are a short text that may go on: its header or text telegrams, fewer
// than the count slot allows at most. A frame that does not read as a text telegram there is
// a text telegram heard wrongly unless another transmission begins in its place.
bool ChainMayGoOn(const std::vector<messages::HeardFrame>& frames);

// Status 0xA with direction, TKI1 and TKI2 set: a frame that may head a short text.
bool IsShortTextHeader(const messages::HeardFrame& frame);
// Positions 8 and 9 read 0xA and 0xE.
bool IsTextFrame(const messages::HeardFrame& frame);

// Interprets a transmission: a status telegram with its follow-up, a short text (a header
// followed by text telegrams), or each frame as a status telegram of its own.
std::vector<messages::FmsMessage> AssembleFmsMessages(const HeardTransmission& transmission);

}  // namespace quorvel::receive::fms
