#include "receive/pocsag/pocsag_decoder.h"

#include <algorithm>

PocsagDecoder::PocsagDecoder(double samplesPerSecond) : m_receiver(samplesPerSecond) {}

void PocsagDecoder::Feed(std::span<const float> samples) { m_receiver.Feed(samples); }

void PocsagDecoder::Finish() { m_receiver.Finish(); }

void PocsagDecoder::TakeMessages(std::vector<DecodedMessage>& messages) {
    std::vector<PocsagMessage> calls = m_receiver.TakeMessages();
    // The receiver hands them out in order of their end; calls at different bit rates can
    // overlap.
    std::stable_sort(calls.begin(), calls.end(),
                     [](const PocsagMessage& a, const PocsagMessage& b) {
                         return a.startSeconds < b.startSeconds;
                     });
    for (PocsagMessage& call : calls) messages.emplace_back(std::move(call));
}

double PocsagDecoder::SettledSeconds() const { return m_receiver.SettledSeconds(); }
