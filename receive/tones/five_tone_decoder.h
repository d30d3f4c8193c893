#pragma once

#include <vector>

#include "receive/stages/decoder_stage.h"
#include "receive/stages/sample_window.h"
#include "receive/tones/five_tone_set.h"
#include "receive/tones/tone_block_classifier.h"
#include "receive/tones/tone_run_tracker.h"

namespace quorvel::receive::tones {

// Finds every five-tone call of a set of standards in the stream: five tones of about a
// standard's length from its tones in a row, framed by silence or other sound, read in every
// standard of the set that its tones and timing fit. A call heard twice is reported twice.
class FiveToneDecoder final : public stages::DecoderStage {
public:
    // `measure`: each message carries its measurement.
    FiveToneDecoder(double samplesPerSecond, bool measure, FiveToneSet set);

    void Feed(std::span<const float> samples) override;
    void Finish() override;
    void TakeMessages(std::vector<messages::DecodedMessage>& messages) override;
    double SettledSeconds() const override;
    std::unique_ptr<stages::DecoderStage> Clone() const override {
        return std::make_unique<FiveToneDecoder>(*this);
    }

    // Samples held: at most one block, however long the input.
    std::size_t WindowSamples() const;

private:
    // Whether the block from stream index `first` on is all there, and what it carries.
    bool HoldsBlock(std::int64_t first) const;
    int Classify(std::int64_t first);
    void TakeRuns();
    void AddRun(const ToneRun& run);
    void FinishSequence();
    std::vector<messages::FiveToneReading> ReadingsThatFit() const;
    messages::FiveToneMeasurement Measure();
    void Forget();
    double BlockStartSeconds(std::int64_t block) const;
    double GapSeconds(std::int64_t firstBlock) const;

    double m_samplesPerSecond;
    bool m_measure;
    FiveToneSet m_set;
    ToneBlockClassifier m_classifier;
    ToneRunTracker m_tracker;
    stages::SampleWindow m_samples;
    std::int64_t m_nextBlock = 0;  // stream index of the next block's first sample
    std::vector<ToneRun> m_sequence;
    bool m_ended = false;
    std::vector<messages::DecodedMessage> m_calls;
    air::ToneDigits m_lastCallTones{};
    double m_lastCallEnd = -1e9;
    double m_lastCallEndUncertainty = 0.0;
};

}  // namespace quorvel::receive::tones
