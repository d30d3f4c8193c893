#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pocsag_message.h"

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

    // Takes the next bit (`positive`: above the zero line) that began at `startSeconds`.
    void Take(bool positive, double startSeconds, std::vector<PocsagMessage>& messages);

    // Ends the transmission: a call still open is handed out.
    void Finish(std::vector<PocsagMessage>& messages);

    // No call handed out later starts before this, `nowSeconds` being the end of the last
    // bit taken.
    double SettledSeconds(double nowSeconds) const;

private:
    void TakeCodeword(std::uint32_t received, std::vector<PocsagMessage>& messages);
    void EndCall(std::vector<PocsagMessage>& messages);
    void CloseBatch(std::vector<PocsagMessage>& messages);
    void LoseBatch();

    int m_bitRate;
    std::uint64_t m_recent = 0;  // the last 64 bits taken, the newest in bit 0
    double m_codewordStart = 0.0;
    bool m_inTransmission = false;
    std::uint32_t m_polarity = 0;  // all ones when logic 1 is the positive level
    int m_bitsInCodeword = 0;
    int m_place = 0;  // 0 to 15 in the batch, 16 where the sync codeword is due

    std::optional<PocsagMessage> m_call;
    std::vector<std::uint32_t> m_information;
    int m_uncorrectable = 0;               // codewords beyond correction in this batch
    std::vector<PocsagMessage> m_inDoubt;  // ended in this batch after such a codeword
};
