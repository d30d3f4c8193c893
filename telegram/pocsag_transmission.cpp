#include "telegram/pocsag_transmission.h"

#include "air/pocsag_air_format.h"
#include "telegram/pocsag_codeword.h"
#include "telegram/pocsag_text.h"

namespace quorvel::telegram {

namespace {

bool MessageWords(const messages::PocsagCall& call, std::vector<std::uint32_t>& words,
                  std::string& error) {
    words.clear();
    if (call.ric > air::kPocsagMaxRic) {
        error = "a RIC runs from 0 to " + std::to_string(air::kPocsagMaxRic);
        return false;
    }
    if (call.function < 0 || call.function >= air::kPocsagFunctionCount) {
        error = "the sub-address is one of A, B, C and D";
        return false;
    }
    switch (call.type) {
        case messages::PocsagMessageType::kNumeric:
            return EncodePocsagNumeric(call.text, words, error);
        case messages::PocsagMessageType::kAlphanumeric:
            return EncodePocsagAlphanumeric(call.text, words, error);
        case messages::PocsagMessageType::kToneOnly:
            if (!call.text.empty()) {
                error = "a tone-only call carries no text";
                return false;
            }
            return true;
    }
    return true;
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

bool BuildPocsagTransmission(const std::vector<messages::PocsagCall>& calls,
                             std::vector<std::uint32_t>& codewords, std::string& error) {
    codewords.clear();
    BatchWriter writer(codewords);
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const messages::PocsagCall& call = calls[i];
        if (!MessageWords(call, words, error)) {
            if (calls.size() > 1) error = "call " + std::to_string(i + 1) + ": " + error;
            codewords.clear();
            return false;
        }
        writer.IdleUntilFrame(static_cast<int>(call.ric & ((1u << air::kPocsagFrameBits) - 1)));
        writer.Put(MakePocsagAddressCodeword(call.ric, call.function));
        for (const std::uint32_t word : words) writer.Put(MakePocsagMessageCodeword(word));
    }
    // A message ends with an idle codeword or the next address; after the last call that
    // takes a new batch when the message has filled its batch to the end.
    writer.Put(air::kPocsagIdleCodeword);
    writer.FillBatch();
    return true;
}

}  // namespace quorvel::telegram
