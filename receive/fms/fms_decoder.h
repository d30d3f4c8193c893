#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "receive/fms/fms_transmission_reader.h"
#include "receive/fms/fsk_discriminator.h"
#include "receive/fms/preamble_correlator.h"
#include "receive/fms/preamble_pattern_filter.h"
#include "receive/stages/decoder_stage.h"

namespace quorvel::receive::fms {

// Finds every FMS transmission in the stream (preamble and synchronisation bits), reads its
// frames with a bit clock that follows the sender and reports what they carry, in order of
// time. Frames whose check value fails are reported too, marked as such.
class FmsDecoder final : public stages::DecoderStage {
public:
    // `measure`: each message carries its measurement; `plots`: and the data behind a report's
    // plots of it.
    FmsDecoder(double samplesPerSecond, bool measure, bool plots = false);

    void Feed(std::span<const float> samples) override;
    void Finish() override;
    void TakeMessages(std::vector<messages::DecodedMessage>& messages) override;
    double SettledSeconds() const override;
    std::unique_ptr<stages::DecoderStage> Clone() const override {
        return std::make_unique<FmsDecoder>(*this);
    }

    // Values held per stream of the window (samples, soft bits, levels, scores): at most the
    // longest transmission and a few bits, however long the input.
    std::size_t WindowSamples() const;

private:
    void Advance();
    void ScorePattern();
    // The first sample from `from` on whose score reaches the threshold and is not beaten by
    // its neighbours, outside the last transmission; `limit` if there is none before it.
    std::int64_t NextCandidate(std::int64_t from, std::int64_t limit) const;
    // Looks at the candidate start `n` (its score above the threshold, outside the last
    // transmission); true when a transmission begins there.
    bool StartsTransmission(std::int64_t n);
    void Forget();
    double LeadInSeconds() const;

    double m_samplesPerSecond;
    bool m_measure;
    bool m_plots;
    FskDiscriminator m_discriminator;
    PreambleCorrelator m_correlator;
    PreamblePatternFilter m_patternFilter;
    stages::SampleWindow m_samples;
    FskSoftSignal m_signal;
    stages::SampleWindow
        m_scores;  // how well the soft bits from each sample on follow the preamble
    std::vector<float> m_newScores;
    std::int64_t m_reach;     // samples a score must peak over on either side
    std::size_t m_leadIn;     // samples of silence fed ahead of the stream
    std::int64_t m_next = 0;  // the next sample to look at as a start
    double m_resume = 0.0;    // no start is taken before this, inside the last transmission
    std::optional<FmsTransmissionReader> m_reader;
    bool m_ended = false;
    std::vector<messages::DecodedMessage> m_messages;
};

}  // namespace quorvel::receive::fms
