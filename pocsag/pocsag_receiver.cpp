#include "pocsag_receiver.h"

#include <algorithm>
#include <cmath>

#include "pocsag_air_format.h"

namespace {

// The zero line follows the signal's mean over about half a second: slow enough that the
// longest run of equal bits in a batch hardly moves it, quick enough to follow the offset
// of a receiver's discriminator before the preamble at 512 bit/s (1.1 s) is over.
constexpr double kMeanSeconds = 0.5;

}  // namespace

PocsagReceiver::PocsagReceiver(double samplesPerSecond)
    : m_samplesPerSecond(samplesPerSecond),
      m_meanFactor(static_cast<float>(1.0 - std::exp(-1.0 / (kMeanSeconds * samplesPerSecond)))) {
    for (const int bitRate : kPocsagBitRates) {
        m_channels.push_back(
            {PocsagBitSlicer(samplesPerSecond, bitRate), PocsagFrameAssembler(bitRate)});
    }
}

void PocsagReceiver::Feed(std::span<const float> samples) {
    for (const float sample : samples) {
        m_mean += m_meanFactor * (sample - m_mean);
        ++m_sampleCount;
        const double now = static_cast<double>(m_sampleCount) / m_samplesPerSecond;
        for (RateChannel& channel : m_channels) {
            bool positive = false;
            if (!channel.slicer.Take(sample - m_mean, positive)) continue;
            const double bitStart = now - 1.0 / (channel.slicer.BitStep() * m_samplesPerSecond);
            channel.assembler.Take(positive, bitStart, m_messages);
        }
    }
}

void PocsagReceiver::Finish() {
    const double now = static_cast<double>(m_sampleCount) / m_samplesPerSecond;
    for (RateChannel& channel : m_channels) {
        bool positive = false;
        if (channel.slicer.Flush(positive)) {
            channel.assembler.Take(
                positive, now - 0.5 / (channel.slicer.BitStep() * m_samplesPerSecond), m_messages);
        }
        channel.assembler.Finish(m_messages);
    }
}

std::vector<PocsagMessage> PocsagReceiver::TakeMessages() {
    std::vector<PocsagMessage> taken;
    taken.swap(m_messages);
    return taken;
}

double PocsagReceiver::SettledSeconds() const {
    const double now = static_cast<double>(m_sampleCount) / m_samplesPerSecond;
    double settled = now;
    for (const RateChannel& channel : m_channels) {
        // The bit in progress has not reached its assembler yet.
        const double bitSeconds = 1.0 / (channel.slicer.BitStep() * m_samplesPerSecond);
        settled = std::min(settled, channel.assembler.SettledSeconds(now - bitSeconds));
    }
    return settled;
}
