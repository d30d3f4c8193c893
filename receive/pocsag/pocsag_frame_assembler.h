#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "air/pocsag_air_format.h"
#include "messages/pocsag_message.h"

namespace quorvel::receive::pocsag {

// Reads the bits of one bit rate into calls: looks for the sync codeword behind the
// preamble (in either polarity, which it then keeps for the transmission), reads batch by
// batch while a sync codeword follows each one, corrects each codeword and puts the calls
// together. A call is handed out the moment it ends: at an idle codeword, the next address,
// a codeword that cannot be corrected or the end of the transmission; in a batch that holds
// a codeword beyond correction, only once the batch has ended. A batch with two such
// codewords is dropped, and reading starts again at the next sync codeword.
class PocsagFrameAssembler {
public:
    explicit PocsagFrameAssembler(int bitRate);

    // Takes the next bit (`level`: its level against the zero line, positive above it);
    // `startSeconds()` tells when it began, and is asked only where that is needed. Outside a
    // transmission most bits are noise: they are shifted in and checked against the sync
    // codeword here, inline.
    template <typename StartSeconds>
    void Take(float level, StartSeconds startSeconds,
              std::vector<messages::PocsagMessage>& messages) {
        // Logic 0 is the positive level unless the transmission is inverted.
        m_recent = (m_recent << 1) | (level > 0.0f ? 0u : 1u);
        if (!m_inTransmission) {
            if (NearSync(static_cast<std::uint32_t>(m_recent))) LookForSync();
            return;
        }
        if (m_bitsInCodeword == 0) {
            m_codewordStart = startSeconds();
            m_levels = {0.0f, std::abs(level)};
        }
        m_levels.mean += std::abs(level);
        m_levels.weakest = std::min(m_levels.weakest, std::abs(level));
        TakeInTransmission(messages);
    }

    // Ends the transmission: a call still open is handed out.
    void Finish(std::vector<messages::PocsagMessage>& messages);

    // No call handed out later starts before this, `nowSeconds` being the end of the last
    // bit taken.
    double SettledSeconds(double nowSeconds) const;

private:
    // Whether `word` lies within 2 bits of the sync codeword in either polarity: clearing the
    // lowest set bit twice leaves nothing only where at most two were set. It spares the
    // noise outside a transmission every count of bits.
    static bool NearSync(std::uint32_t word) {
        const auto atMostTwo = [](std::uint32_t bits) {
            bits &= bits - 1;
            bits &= bits - 1;
            return bits == 0;
        };
        const std::uint32_t errors = word ^ air::kPocsagSyncCodeword;
        return atMostTwo(errors) || atMostTwo(~errors);
    }
    void LookForSync();
    void TakeInTransmission(std::vector<messages::PocsagMessage>& messages);
    void TakeCodeword(std::uint32_t received, std::vector<messages::PocsagMessage>& messages);
    void EndCall(std::vector<messages::PocsagMessage>& messages);
    void CloseBatch(std::vector<messages::PocsagMessage>& messages);
    void LoseBatch();
    // The levels of the codeword just completed.
    messages::PocsagCodewordLevels CodewordLevels() const;

    int m_bitRate;
    std::uint64_t m_recent = 0;  // the last 64 bits taken, the newest in bit 0
    double m_codewordStart = 0.0;
    messages::PocsagCodewordLevels
        m_levels;  // of the codeword in progress, its levels summed in `mean`
    bool m_inTransmission = false;
    std::uint32_t m_polarity = 0;  // all ones when logic 1 is the positive level
    int m_bitsInCodeword = 0;
    int m_place = 0;  // 0 to 15 in the batch, 16 where the sync codeword is due

    std::optional<messages::PocsagMessage> m_call;
    std::vector<std::uint32_t> m_information;
    int m_uncorrectable = 0;                         // codewords beyond correction in this batch
    std::vector<messages::PocsagMessage> m_inDoubt;  // ended in this batch after such a codeword
};

}  // namespace quorvel::receive::pocsag
