#include "receive/pocsag/pocsag_frame_assembler.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "air/pocsag_air_format.h"
#include "receive/pocsag/pocsag_message_content.h"
#include "telegram/pocsag_codeword.h"

namespace quorvel::receive::pocsag {

namespace {

// The last 32 preamble bits before the sync codeword: 1 0 1 0 ..., ending in a 0.
constexpr std::uint32_t kPreambleTail = 0xAAAAAAAA;
// A sync codeword counts with up to 2 wrong bits when the preamble stands before it (up to
// 3 wrong bits there) and at the place a batch's sync codeword is due; without the
// preamble only when exact. Noise comes within 2 bits of the sync codeword about once in
// 8 million words, within 2 and 3 bits of both words about once in 10^13.
constexpr int kSyncTolerance = 2;
constexpr int kPreambleTolerance = 3;
// The longest message kept: 512 codewords hold 1462 characters or 2560 digits, far more
// than a pager shows. What follows is dropped and the call is marked incomplete.
constexpr std::size_t kMaxMessageCodewords = 512;
// A codeword beyond correction may be a burst of noise; a second one in the same batch
// means the bit clock has most likely slipped. Then every codeword read since is noise, and
// about a quarter of random words lie within 2 bits of a codeword: taken for addresses,
// they would be calls never sent.
constexpr int kMaxUncorrectablePerBatch = 1;
// The most bits a codeword's correction mends.
constexpr int kMostCorrectedBits = 2;

int Distance(std::uint32_t a, std::uint32_t b) { return std::popcount(a ^ b); }

}  // namespace

PocsagFrameAssembler::PocsagFrameAssembler(int bitRate) : m_bitRate(bitRate) {}

// Only words that passed NearSync, which lets through all within kSyncTolerance.
void PocsagFrameAssembler::LookForSync() {
    static_assert(kSyncTolerance == 2);
    const auto word = static_cast<std::uint32_t>(m_recent);
    const auto before = static_cast<std::uint32_t>(m_recent >> air::kPocsagCodewordBits);
    for (const std::uint32_t polarity : {0u, ~0u}) {
        const int syncErrors = Distance(word ^ polarity, air::kPocsagSyncCodeword);
        const bool preamble = Distance(before ^ polarity, kPreambleTail) <= kPreambleTolerance;
        if (syncErrors == 0 || (preamble && syncErrors <= kSyncTolerance)) {
            m_inTransmission = true;
            m_polarity = polarity;
            m_bitsInCodeword = 0;
            m_place = 0;
            return;
        }
    }
}

void PocsagFrameAssembler::TakeInTransmission(std::vector<messages::PocsagMessage>& messages) {
    if (++m_bitsInCodeword < air::kPocsagCodewordBits) return;
    m_bitsInCodeword = 0;
    const std::uint32_t received = static_cast<std::uint32_t>(m_recent) ^ m_polarity;
    if (m_place < air::kPocsagCodewordsPerBatch) {
        TakeCodeword(received, messages);
        ++m_place;
    } else if (Distance(received, air::kPocsagSyncCodeword) <= kSyncTolerance) {
        CloseBatch(messages);
        m_place = 0;
    } else {
        if (m_call) m_call->doubtful = true;
        Finish(messages);
    }
}

void PocsagFrameAssembler::CloseBatch(std::vector<messages::PocsagMessage>& messages) {
    messages.insert(messages.end(), std::make_move_iterator(m_inDoubt.begin()),
                    std::make_move_iterator(m_inDoubt.end()));
    m_inDoubt.clear();
    m_uncorrectable = 0;
}

void PocsagFrameAssembler::LoseBatch() {
    m_inDoubt.clear();
    m_call.reset();
    m_information.clear();
    m_uncorrectable = 0;
    // Read on only from a sync codeword found afresh.
    m_inTransmission = false;
    m_bitsInCodeword = 0;
}

void PocsagFrameAssembler::TakeCodeword(std::uint32_t received,
                                        std::vector<messages::PocsagMessage>& messages) {
    const std::optional<telegram::CorrectedCodeword> corrected =
        telegram::CorrectPocsagCodeword(received);
    if (!corrected) {
        if (++m_uncorrectable > kMaxUncorrectablePerBatch) {
            LoseBatch();
            return;
        }
        if (m_call) m_call->complete = false;
        EndCall(messages);
        return;
    }
    const std::uint32_t codeword = corrected->codeword;
    if (telegram::IsPocsagMessageCodeword(codeword)) {
        if (!m_call) return;  // its address was lost
        if (m_information.size() == kMaxMessageCodewords) {
            m_call->complete = false;
            return;
        }
        m_information.push_back(telegram::PocsagInformation(codeword));
        m_call->codewordErrors.push_back(corrected->correctedBits);
        m_call->codewordLevels.push_back(CodewordLevels());
        return;
    }
    EndCall(messages);
    if (codeword == air::kPocsagIdleCodeword) return;

    const std::uint32_t information = telegram::PocsagInformation(codeword);
    messages::PocsagMessage& call = m_call.emplace();
    call.startSeconds = m_codewordStart;
    call.bitRate = m_bitRate;
    call.inverted = m_polarity != 0;
    const auto frame = static_cast<std::uint32_t>(m_place / air::kPocsagCodewordsPerFrame);
    call.ric = ((information >> air::kPocsagAddressRicShift) << air::kPocsagFrameBits) | frame;
    call.function = static_cast<int>(information & 3u);
    call.codewordErrors.push_back(corrected->correctedBits);
    call.codewordLevels.push_back(CodewordLevels());
}

messages::PocsagCodewordLevels PocsagFrameAssembler::CodewordLevels() const {
    return {m_levels.mean / static_cast<float>(air::kPocsagCodewordBits), m_levels.weakest};
}

void PocsagFrameAssembler::EndCall(std::vector<messages::PocsagMessage>& messages) {
    if (!m_call) return;
    const std::vector<int>& errors = m_call->codewordErrors;
    if (errors.front() >= kMostCorrectedBits &&
        std::find(errors.begin() + 1, errors.end(), 0) == errors.end())
        m_call->doubtful = true;
    m_call->information = std::move(m_information);
    ReadPocsagContent(messages::PocsagTypeChoice::kAuto, *m_call);
    // After a codeword beyond correction the call waits for the end of its batch, which
    // tells whether the clock held.
    (m_uncorrectable == 0 ? messages : m_inDoubt).push_back(std::move(*m_call));
    m_call.reset();
    m_information.clear();
}

void PocsagFrameAssembler::Finish(std::vector<messages::PocsagMessage>& messages) {
    EndCall(messages);
    CloseBatch(messages);
    m_inTransmission = false;
    m_bitsInCodeword = 0;
}

double PocsagFrameAssembler::SettledSeconds(double nowSeconds) const {
    if (!m_inDoubt.empty()) return m_inDoubt.front().startSeconds;
    if (m_call) return m_call->startSeconds;
    // Outside a transmission a call begins only after a sync codeword, of which this bit is
    // at most the last; inside one, no earlier than the codeword now arriving.
    if (!m_inTransmission) return nowSeconds;
    return nowSeconds - static_cast<double>(air::kPocsagCodewordBits) / m_bitRate;
}

}  // namespace quorvel::receive::pocsag
