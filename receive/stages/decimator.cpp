#include "receive/stages/decimator.h"

#include <algorithm>

#include "receive/stages/blackman_low_pass.h"
#include "receive/stages/vector_clones.h"

namespace quorvel::receive::stages {

namespace {

constexpr double kPassShare = 0.4;  // of the output rate
constexpr std::size_t kTapsPerFactor = 16;
// Outputs are worked out in pieces whose input stays in the first-level cache.
constexpr std::size_t kPieceOutputs = 1024;
// Outputs a piece's phases reach beyond its own: the filter spans kTapsPerFactor of them.
constexpr std::size_t kPhaseReach = kTapsPerFactor;

}  // namespace

// The filter is symmetric, so each pair of taps mirrored about the middle is applied once to
// the sum of its two inputs. Split into phases, the inputs of consecutive outputs lie side by
// side, so that each pair runs over a piece of outputs as one loop the compiler vectorises.
Decimator::Decimator(unsigned factor) : m_factor(factor), m_half(kTapsPerFactor * factor / 2) {
    const std::vector<double> taps = BlackmanLowPassTaps(kPassShare / factor, m_half);
    const std::size_t phaseLength = kPieceOutputs + kPhaseReach;
    const auto where = [&](std::size_t tap) { return tap % factor * phaseLength + tap / factor; };
    for (std::size_t i = 0; i <= m_half; ++i) {
        const std::size_t mirror = taps.size() - 1 - i;
        // The middle tap pairs with itself and so meets its input twice.
        const double weight = i == mirror ? taps[i] / 2.0 : taps[i];
        m_pairs.push_back({static_cast<float>(weight), where(i), where(mirror)});
    }
    m_phases.resize(std::size_t{factor} * phaseLength);
    // Before the stream lies silence, so that every output's filter span is held.
    m_history.assign(m_half, 0.0f);
    m_historyStart = -static_cast<std::int64_t>(m_half);
}

void Decimator::Feed(std::span<const float> input, std::vector<float>& output) {
    m_history.insert(m_history.end(), input.begin(), input.end());
    m_inputs += static_cast<std::int64_t>(input.size());
    Produce(output, m_inputs);
}

void Decimator::Finish(std::vector<float>& output) {
    m_history.insert(m_history.end(), m_half, 0.0f);
    Produce(output, m_inputs + static_cast<std::int64_t>(m_half));
}

void Decimator::Produce(std::vector<float>& output, std::int64_t available) {
    const auto half = static_cast<std::int64_t>(m_half);
    const std::int64_t end = available - half;  // one past the last centre the input covers
    if (end <= m_outputs * m_factor) return;
    const auto count = static_cast<std::size_t>((end - 1) / m_factor + 1 - m_outputs);
    for (std::size_t done = 0; done < count; done += kPieceOutputs) {
        const std::size_t first =
            static_cast<std::size_t>(m_outputs * m_factor - half - m_historyStart);
        const std::size_t piece = std::min(kPieceOutputs, count - done);
        ProducePiece(first, piece, output);
        m_outputs += static_cast<std::int64_t>(piece);
    }
    // Keep what the next output's filter reaches back to.
    const std::int64_t keep = m_outputs * m_factor - half;
    m_history.erase(m_history.begin(),
                    m_history.begin() + static_cast<std::ptrdiff_t>(keep - m_historyStart));
    m_historyStart = keep;
}

// `first`: the index in m_history of the first input the piece's first output reaches.
VECTOR_LOOP void Decimator::ProducePieceLoop(std::size_t first, std::size_t count,
                                             std::vector<float>& output) {
    const std::size_t phaseLength = kPieceOutputs + kPhaseReach;
    const std::size_t inputs = (count - 1) * m_factor + 2 * m_half + 1;
    for (std::size_t r = 0; r < m_factor; ++r) {
        float* phase = &m_phases[r * phaseLength];
        for (std::size_t i = r; i < inputs; i += m_factor) *phase++ = m_history[first + i];
    }
    // Two pairs per pass over the piece halve the traffic to the sums.
    float sums[kPieceOutputs] = {};
    std::size_t p = 0;
    for (; p + 1 < m_pairs.size(); p += 2) {
        const TapPair& a = m_pairs[p];
        const TapPair& b = m_pairs[p + 1];
        const float* aEarly = &m_phases[a.early];
        const float* aLate = &m_phases[a.late];
        const float* bEarly = &m_phases[b.early];
        const float* bLate = &m_phases[b.late];
        const float aWeight = a.weight, bWeight = b.weight;
        for (std::size_t n = 0; n < count; ++n) {
            sums[n] += aWeight * (aEarly[n] + aLate[n]) + bWeight * (bEarly[n] + bLate[n]);
        }
    }
    for (; p < m_pairs.size(); ++p) {
        const TapPair& a = m_pairs[p];
        const float* aEarly = &m_phases[a.early];
        const float* aLate = &m_phases[a.late];
        const float aWeight = a.weight;
        for (std::size_t n = 0; n < count; ++n) sums[n] += aWeight * (aEarly[n] + aLate[n]);
    }
    output.insert(output.end(), sums, sums + count);
}

VECTOR_WIDE void Decimator::ProducePieceWide(std::size_t first, std::size_t count,
                                             std::vector<float>& output) {
    return ProducePieceLoop(first, count, output);
}

void Decimator::ProducePiece(std::size_t first, std::size_t count, std::vector<float>& output) {
    if (WideVectors()) return ProducePieceWide(first, count, output);
    return ProducePieceLoop(first, count, output);
}

}  // namespace quorvel::receive::stages
