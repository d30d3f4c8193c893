#pragma once

#include <array>
#include <optional>
#include <span>

#include "receive/fms/bit_reliability.h"
#include "receive/fms/fms_measurement.h"
#include "receive/fms/fms_message_assembly.h"
#include "receive/fms/frame_timing.h"
#include "receive/fms/fsk_block_detector.h"
#include "receive/fms/fsk_discriminator.h"

namespace quorvel::receive::fms {

// Reads the frames of one FMS transmission behind its synchronisation bits, frame by frame as
// the soft signal arrives, until the signal ends, the chain is complete or a frame can belong
// to nothing before it.
class FmsTransmissionReader {
public:
    // `patternCentre`: the centre of the first preamble bit; the signal must reach past the
    // preamble's last bit. The preamble was heard from bit `firstHeardBit` on. `endAtOnce`:
    // the transmission is over as soon as its tone stops, rather than once a whole frame more
    // has been looked at.
    FmsTransmissionReader(const FskSoftSignal& signal, double patternCentre,
                          std::size_t firstHeardBit, bool endAtOnce);

    // Reads on as far as the signal and the audio `samples` allow; `inputEnded` once nothing
    // more will come. True when the transmission is over.
    bool Advance(const FskSoftSignal& signal, const stages::SampleWindow& samples, bool inputEnded);

    const HeardTransmission& Transmission() const { return m_transmission; }
    double PatternCentre() const { return m_patternCentre; }
    // The sample position after the last frame taken, and before the next transmission when
    // that began right after it.
    double End() const;
    // Where the bits heard lie, for measuring them.
    FmsTransmissionSpan Span() const;

private:
    // True when the signal and the audio reach past `fitReach`, as far as a fit of the bit
    // timing reads, and as far as the blocks read the bits there.
    bool Holds(const FskSoftSignal& signal, const stages::SampleWindow& samples,
               double fitReach) const;
    // Whether the tone has stopped after the first `bits` frame bits; nothing while the
    // signal does not yet tell.
    std::optional<bool> QuietAfter(const FskSoftSignal& signal, int bits, bool inputEnded) const;
    // Whether the transmission ends after a follow-up's audible cells: its tone stops, or the
    // next transmission's preamble begins there at once.
    std::optional<bool> FollowUpCut(const FskSoftSignal& signal, bool inputEnded);
    // Whether the frame read so far is a status a location follow-up may come behind: 0xA,
    // and not a short text's header.
    bool MayBeFollowedUp() const;
    // How many bits into a frame that fails its check the next transmission's preamble is
    // looked for.
    double NextStartBitsInFrame() const;
    // The centre of frame bit `bit` on the line fitted so far.
    double BitCentre(int bit) const;
    // Fits the line the first frame is read on; false while the signal does not yet reach as
    // far as a second fit, which a first that slips needs, reads.
    bool PlaceFirstFrame(const FskSoftSignal& signal, const stages::SampleWindow& samples,
                         bool inputEnded);
    // Reads frame `m_index` (the first on the line PlaceFirstFrame fitted); false when the
    // transmission ends before it.
    bool ReadFrame(const FskSoftSignal& signal, const stages::SampleWindow& samples);
    // Reads frame 1 as a location follow-up whose tone stopped after its audible cells; false
    // when those cells did not sound either.
    bool ReadCutFollowUp(const FskSoftSignal& signal, const stages::SampleWindow& samples);
    // Takes the follow-up's cells, their bits centred at `centres`.
    void TakeCutFollowUp(const FskSoftSignal& signal, const stages::SampleWindow& samples,
                         std::span<const double> centres);
    // How firmly the bits are read, from the preamble's, whose values are known.
    void MeasurePreamble(const stages::SampleWindow& samples);
    bool FollowUpBitsClear(const FskSoftSignal& signal, std::span<const double> centres,
                           std::span<const float> blockSoft) const;

    double m_patternCentre;
    std::size_t m_firstHeardBit;
    bool m_endAtOnce;
    double m_preambleLevel = 0.0;
    BitReliability m_reliability;           // of the blocks, from the preamble
    BitReliability m_singleBitReliability;  // of the discriminator, from the preamble
    // The status frame's soft values, each turned to its bit, once its check value holds.
    std::optional<std::array<float, air::kFmsBitsPerFrame>> m_statusSoft;
    // The mean level of the status frame's bits and its standard deviation, against the
    // preamble's level, once its check value holds.
    struct FrameLevels {
        double mean;
        double spread;
    };
    std::optional<FrameLevels> m_statusLevel;
    FskBlockDetector m_bits;
    BitTiming m_timing;
    bool m_timingFirm = true;  // the line puts the frames behind the sync word
    double m_end;
    // The first bit centre of the next transmission's preamble where that ended this one.
    std::optional<double> m_nextStart;
    int m_index = 0;
    bool m_over = false;
    HeardTransmission m_transmission;
};

}  // namespace quorvel::receive::fms
