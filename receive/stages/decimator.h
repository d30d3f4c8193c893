#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorvel::receive::stages {

// Takes every `factor`-th sample of a stream after a low-pass that keeps what lies below 40 %
// of the output rate, so that the stages need not run at a high recording rate. Output
// sample k stands for input sample k * factor: the filter is centred, not delayed.
class Decimator {
public:
    explicit Decimator(unsigned factor);

    // Appends to `output` every sample whose filter span the input now covers.
    void Feed(std::span<const float> input, std::vector<float>& output);
    // Completes the last samples, as if silence followed them.
    void Finish(std::vector<float>& output);

private:
    void Produce(std::vector<float>& output, std::int64_t available);
    void ProducePiece(std::size_t first, std::size_t count, std::vector<float>& output);
    // ProducePiece's two builds (vector_clones.h).
    void ProducePieceLoop(std::size_t first, std::size_t count, std::vector<float>& output);
    void ProducePieceWide(std::size_t first, std::size_t count, std::vector<float>& output);

    // A tap of the folded filter: it weighs two inputs alike, each found by its phase (its
    // input index modulo the factor) and its offset in outputs within that phase.
    struct TapPair {
        float weight;
        std::size_t early, late;  // indices into m_phases
    };

    unsigned m_factor;
    std::size_t m_half;  // taps on either side of the middle one
    std::vector<TapPair> m_pairs;
    std::vector<float> m_phases;   // the input of a piece, split by phase
    std::vector<float> m_history;  // input from stream index m_historyStart on
    std::int64_t m_historyStart = 0;
    std::int64_t m_inputs = 0;
    std::int64_t m_outputs = 0;
};

}  // namespace quorvel::receive::stages
