#pragma once

#include <vector>

#include "decoder_audio.h"
#include "decoder_stage.h"
#include "sample_window.h"
#include "tone_block_classifier.h"
#include "tone_run_tracker.h"

// Finds every five-tone call of one standard in the stream (ZVEI-1 unless told otherwise):
// five tones of about the standard's length from its tone set in a row, framed by silence or
// other sound. A call heard twice is reported twice.
class FiveToneDecoder final : public DecoderStage {
public:
    // `measure`: each message carries its measurement.
    FiveToneDecoder(double samplesPerSecond, bool measure,
                    const FiveToneStandard& standard = kZvei1Standard);

    void Feed(std::span<const float> samples) override;
    void Finish() override;
    void TakeMessages(std::vector<DecodedMessage>& messages) override;
    double SettledSeconds() const override;

    // Samples held: at most one block, however long the input.
    std::size_t WindowSamples() const;

private:
    // Whether the block from stream index `first` on is all there, and what it carries.
    bool HoldsBlock(std::int64_t first) const;
    int Classify(std::int64_t first);
    void TakeRuns();
    void AddRun(const ToneRun& run);
    void FinishSequence();
    FiveToneMeasurement Measure();
    void Forget();
    double BlockStartSeconds(int block) const;
    double GapSeconds(int firstBlock) const;

    double m_samplesPerSecond;
    bool m_measure;
    const FiveToneStandard& m_standard;
    ToneBlockClassifier m_classifier;
    ToneRunTracker m_tracker;
    SampleWindow m_samples;
    std::int64_t m_nextBlock = 0;  // stream index of the next block's first sample
    std::vector<ToneRun> m_sequence;
    bool m_ended = false;
    std::vector<DecodedMessage> m_calls;
    ToneDigits m_lastCallTones{};
    double m_lastCallEnd = -1e9;
};

// Decodes a whole recording as decode does and returns what this stage found.
std::vector<FiveToneCall> DecodeFiveTone(const DecoderAudio& audio,
                                         const FiveToneStandard& standard = kZvei1Standard);
