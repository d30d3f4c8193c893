#include "receive/pocsag/pocsag_decoder.h"

#include <algorithm>

namespace quorvel::receive::pocsag {

PocsagDecoder::PocsagDecoder(double samplesPerSecond) : m_receiver(samplesPerSecond) {}

void PocsagDecoder::Feed(std::span<const float> samples) { m_receiver.Feed(samples); }

void PocsagDecoder::Finish() { m_receiver.Finish(); }

void PocsagDecoder::TakeMessages(std::vector<messages::DecodedMessage>& messages) {
    std::vector<messages::PocsagMessage> calls = m_receiver.TakeMessages();
    // The receiver hands them out in order of their end; calls at different bit rates can
    // overlap.
    std::stable_sort(calls.begin(), calls.end(),
                     [](const messages::PocsagMessage& a, const messages::PocsagMessage& b) {
                         return a.startSeconds < b.startSeconds;
                     });
    for (messages::PocsagMessage& call : calls) messages.emplace_back(std::move(call));
}

double PocsagDecoder::SettledSeconds() const { return m_receiver.SettledSeconds(); }

}  // namespace quorvel::receive::pocsag
