#include "telegram/pocsag_transmission.h"

#include "air/pocsag_air_format.h"
#include "telegram/pocsag_codeword.h"
#include "telegram/pocsag_text.h"

namespace quorvel::telegram {

namespace {

// The information words of the call's message.
Result<std::vector<std::uint32_t>> MessageWords(const messages::PocsagCall& call) {
    if (call.ric > air::kPocsagMaxRic)
        return Error{"a RIC runs from 0 to " + std::to_string(air::kPocsagMaxRic)};
    if (call.function < 0 || call.function >= air::kPocsagFunctionCount)
        return Error{"the sub-address is one of A, B, C and D"};
    switch (call.type) {
        case messages::PocsagMessageType::kNumeric: return EncodePocsagNumeric(call.text);
        case messages::PocsagMessageType::kAlphanumeric: return EncodePocsagAlphanumeric(call.text);
        case messages::PocsagMessageType::kToneOnly:
            if (!call.text.empty()) return Error{"a tone-only call carries no text"};
            break;
    }
    return std::vector<std::uint32_t>{};
}

// Appends codewords, putting a sync codeword before every batch.
class BatchWriter {
public:
    explicit BatchWriter(std::vector<std::uint32_t>& codewords) : m_codewords(codewords) {}

    void Put(std::uint32_t codeword) {
        if (m_place == 0) m_codewords.push_back(air::kPocsagSyncCodeword);
        m_codewords.push_back(codeword);
        m_place = (m_place + 1) % air::kPocsagCodewordsPerBatch;
    }

    // Fills with idle codewords up to the first place of `frame`, in the next batch if
    // this batch is past it.
    void IdleUntilFrame(int frame) {
        if (m_place / air::kPocsagCodewordsPerFrame > frame) FillBatch();
        while (m_place / air::kPocsagCodewordsPerFrame < frame) Put(air::kPocsagIdleCodeword);
    }

    void FillBatch() {
        while (m_place != 0) Put(air::kPocsagIdleCodeword);
    }

private:
    std::vector<std::uint32_t>& m_codewords;
    int m_place = 0;  // place of the next codeword in its batch, 0 to 15
};

}  // namespace

Result<std::vector<std::uint32_t>> BuildPocsagTransmission(
    const std::vector<messages::PocsagCall>& calls) {
    std::vector<std::uint32_t> codewords;
    BatchWriter writer(codewords);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const messages::PocsagCall& call = calls[i];
        const Result<std::vector<std::uint32_t>> words = MessageWords(call);
        if (!words) {
            if (calls.size() == 1) return Error{words.error()};
            return Error{"call " + std::to_string(i + 1) + ": " + words.error()};
        }
        writer.IdleUntilFrame(static_cast<int>(call.ric & ((1u << air::kPocsagFrameBits) - 1)));
        writer.Put(MakePocsagAddressCodeword(call.ric, call.function));
        for (const std::uint32_t word : *words) writer.Put(MakePocsagMessageCodeword(word));
    }
    // A message ends with an idle codeword or the next address; after the last call that
    // takes a new batch when the message has filled its batch to the end.
    writer.Put(air::kPocsagIdleCodeword);
    writer.FillBatch();
    return codewords;
}

}  // namespace quorvel::telegram
