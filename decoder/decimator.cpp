#include "decimator.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPassShare = 0.4;  // of the output rate
constexpr unsigned kTapsPerFactor = 16;

}  // namespace

Decimator::Decimator(unsigned factor) : m_factor(factor) {
    // Windowed-sinc (Blackman) low-pass with unit gain at 0 Hz and an odd number of taps.
    const std::size_t half = std::size_t{kTapsPerFactor} * factor / 2;
    std::vector<double> taps(2 * half + 1);
    double sum = 0.0;
    for (std::size_t k = 0; k < taps.size(); ++k) {
        const double offset = static_cast<double>(k) - static_cast<double>(half);
        const double x = 2.0 * kPassShare / factor * offset;
        const double sinc =
            offset == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double phase =
            2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(taps.size() - 1);
        taps[k] = sinc * (0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase));
        sum += taps[k];
    }
    for (const double tap : taps) m_taps.push_back(static_cast<float>(tap / sum));
    // Before the stream lies silence, so that every output's filter span is held.
    m_history.assign(half, 0.0f);
    m_historyStart = -static_cast<std::int64_t>(half);
}

void Decimator::Feed(std::span<const float> input, std::vector<float>& output) {
    m_history.insert(m_history.end(), input.begin(), input.end());
    m_inputs += static_cast<std::int64_t>(input.size());
    Produce(output, m_inputs);
}

void Decimator::Finish(std::vector<float>& output) {
    const std::size_t half = m_taps.size() / 2;
    m_history.insert(m_history.end(), half, 0.0f);
    Produce(output, m_inputs + static_cast<std::int64_t>(half));
}

void Decimator::Produce(std::vector<float>& output, std::int64_t available) {
    const auto half = static_cast<std::int64_t>(m_taps.size() / 2);
    for (std::int64_t centre = m_outputs * m_factor; centre + half < available;
         centre = m_outputs * m_factor) {
        const float* first = &m_history[static_cast<std::size_t>(centre - half - m_historyStart)];
        float sum[4] = {};
        for (std::size_t k = 0; k < m_taps.size(); ++k) sum[k & 3] += m_taps[k] * first[k];
        output.push_back((sum[0] + sum[1]) + (sum[2] + sum[3]));
        ++m_outputs;
    }
    // Keep what the next output's filter reaches back to.
    const std::int64_t keep = m_outputs * m_factor - half;
    if (keep > m_historyStart + static_cast<std::int64_t>(m_history.size() / 2)) {
        m_history.erase(m_history.begin(),
                        m_history.begin() + static_cast<std::ptrdiff_t>(keep - m_historyStart));
        m_historyStart = keep;
    }
}
