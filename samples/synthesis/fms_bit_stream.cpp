/*
 * Lists a transmission's bits one by one and can corrupt some of them. MakeFmsBitStream records
 * where the frames begin, and FlipFrameBits relies on that to leave the preamble intact.
 */
#include "samples/synthesis/fms_bit_stream.h"

#include <utility>

#include "air/fms_air_format.h"
#include "samples/synthesis/seeded_random.h"

namespace quorvel::samples::synthesis {

FmsBitStream MakeFmsBitStream(const air::TelegramBuffer& buffer, int frameCount,
                              bool locationFollowUp, std::size_t bitSyncOnes) {
    FmsBitStream stream;
    stream.bits.assign(bitSyncOnes, 1);
    // Skips the preamble's own bit sync, which the bitSyncOnes ones above replace.
    stream.bits.insert(stream.bits.end(), air::kFmsPreambleBits.begin() + air::kFmsBitSyncOnes,
                       air::kFmsPreambleBits.end());
    stream.firstFrameBit = stream.bits.size();
    for (int frame = 0; frame < frameCount; ++frame) {
        const air::ConstTelegramFrame cells = air::FrameAt(buffer, frame);
        for (std::size_t cell = 0; cell < air::kFrameCells; ++cell) {
            const bool silent =
                locationFollowUp && frame == 1 && cell >= air::kAudibleFollowUpCells;
            for (int bit = 0; bit < 4; ++bit) {
                stream.bits.push_back(silent ? kSilentBit : (cells[cell] >> bit) & 1);
            }
        }
    }
    return stream;
}

bool FlipFrameBits(FmsBitStream& stream, std::size_t count, std::uint32_t seed) {
    std::vector<std::size_t> positions;
    for (std::size_t i = stream.firstFrameBit; i < stream.bits.size(); ++i) {
        // Flipping a silent -1 would give -2, neither a bit nor kSilentBit.
        if (stream.bits[i] != kSilentBit) positions.push_back(i);
    }
    if (count > positions.size()) return false;
    SeededRandom random(seed);
    // The picks index positions, not the stream, and must differ: a second flip would undo the
    // first.
    for (const std::size_t pick : random.Distinct(positions.size(), count))
        stream.bits[positions[pick]] ^= 1;
    return true;
}

}  // namespace quorvel::samples::synthesis
