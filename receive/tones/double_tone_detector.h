#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "air/siren_tones.h"
#include "receive/stages/decoder_stage.h"
#include "receive/stages/sample_window.h"
#include "receive/stages/tone_power.h"
#include "receive/tones/siren_measurement.h"

namespace quorvel::receive::tones {

// Finds siren double tones in a stream: 675 Hz together with one of the kinds' second tones,
// in Hann-windowed blocks of 100 ms every 50 ms. The window's main lobe reaches 20 Hz from
// its centre, so each tone is found a little beyond a receiver's tolerance and the nearest two
// second tones (825 and 1010 Hz) never mix; each double tone found is then measured on its
// samples, its tones by a fit over its first second, its edges to a few milliseconds. Holds
// at most that second and a block of samples, however long the input.
class DoubleToneDetector final : public stages::DecoderStage {
public:
    // Each tone is looked for at three frequencies: on it and a little above and below.
    static constexpr std::size_t kOffsets = 3;

    // `plots`: each double tone carries the data behind a report's plots of it.
    explicit DoubleToneDetector(double samplesPerSecond, bool plots = false);

    void Feed(std::span<const float> samples) override;
    // The input has ended: a double tone still sounding is complete.
    void Finish() override;
    void TakeMessages(std::vector<messages::DecodedMessage>& messages) override;
    double SettledSeconds() const override;
    std::unique_ptr<stages::DecoderStage> Clone() const override {
        return std::make_unique<DoubleToneDetector>(*this);
    }

private:
    static constexpr int kNoKind = -1;
    struct Run {
        int kind;
        std::int64_t firstBlock;
        std::int64_t lastBlock;
        // Once the double tone's first second is in: both tones fitted, and its start.
        std::optional<DoubleToneFit> fit;
        DoubleToneEdge start;
        // With plots: the blocks' power summed at each frequency around both tones.
        std::vector<double> basePower, upperPower;
        int spectra = 0;
    };

    // The kind the block (a block's worth of samples) carries, or kNoKind.
    int Classify(std::span<const float> samples);
    void AddLabel(int kind);
    // Fits the run's tones and finds its start once the samples for that are in.
    void MeasureStart(bool ended);
    // Adds the loaded block's spectrum around both tones of the run's kind to the run.
    void AddSpectrum();
    void CloseRun();
    void Forget();
    // Where the run's tones began or ended as the blocks tell it, and how far from there
    // the edge is looked for, in stream samples.
    double StartGuess() const;
    double EndGuess() const;
    double BlockStartSeconds(std::int64_t block) const;

    double m_samplesPerSecond;
    bool m_plots;
    stages::WindowedBlock m_block;
    std::size_t m_hopSamples;
    double m_edgeSearchSamples;
    stages::LongBlockGoertzel<kOffsets> m_base;  // 675 Hz at each offset
    stages::LongBlockGoertzel<air::kSirenKinds.size() * kOffsets>
        m_upper;  // each kind's second tone

    stages::SampleWindow m_samples;  // from what a run may still be measured on
    std::int64_t m_nextBlock = 0;    // stream index of the next block's first sample
    std::int64_t m_blocks = 0;       // blocks classified so far
    std::optional<Run> m_run;
    std::vector<messages::DecodedMessage> m_done;
};

}  // namespace quorvel::receive::tones
