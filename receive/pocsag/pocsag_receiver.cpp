#include "receive/pocsag/pocsag_receiver.h"

#include <algorithm>

#include "air/pocsag_air_format.h"

namespace quorvel::receive::pocsag {

PocsagReceiver::PocsagReceiver(double samplesPerSecond)
    : m_samplesPerSecond(samplesPerSecond), m_slicer(samplesPerSecond) {
    for (const int bitRate : air::kPocsagBitRates) m_assemblers.emplace_back(bitRate);
}

void PocsagReceiver::Feed(std::span<const float> samples) {
    m_slicer.Slice(samples);
    for (std::size_t lane = 0; lane < m_assemblers.size(); ++lane) {
        for (const PocsagBitSlicer::SlicedBit sample : m_slicer.Bits(lane)) {
            const auto startSeconds = [&] {
                const double end =
                    static_cast<double>(m_sampleCount + sample + 1) / m_samplesPerSecond;
                return end - 1.0 / (m_slicer.BitStepAfter(lane, sample) * m_samplesPerSecond);
            };
            m_assemblers[lane].Take(m_slicer.LevelAt(lane, sample), startSeconds, m_messages);
        }
    }
    m_sampleCount += samples.size();
}

void PocsagReceiver::Finish() {
    const double now = static_cast<double>(m_sampleCount) / m_samplesPerSecond;
    for (std::size_t lane = 0; lane < m_assemblers.size(); ++lane) {
        float level = 0.0f;
        if (m_slicer.Flush(lane, level)) {
            const auto startSeconds = [&] {
                return now - 0.5 / (m_slicer.BitStep(lane) * m_samplesPerSecond);
            };
            m_assemblers[lane].Take(level, startSeconds, m_messages);
        }
        m_assemblers[lane].Finish(m_messages);
    }
}

std::vector<messages::PocsagMessage> PocsagReceiver::TakeMessages() {
    std::vector<messages::PocsagMessage> taken;
    taken.swap(m_messages);
    return taken;
}

double PocsagReceiver::SettledSeconds() const {
    const double now = static_cast<double>(m_sampleCount) / m_samplesPerSecond;
    double settled = now;
    for (std::size_t lane = 0; lane < m_assemblers.size(); ++lane) {
        // The bit in progress has not reached its assembler yet.
        const double bitSeconds = 1.0 / (m_slicer.BitStep(lane) * m_samplesPerSecond);
        settled = std::min(settled, m_assemblers[lane].SettledSeconds(now - bitSeconds));
    }
    return settled;
}

}  // namespace quorvel::receive::pocsag
