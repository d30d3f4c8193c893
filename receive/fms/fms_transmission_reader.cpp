#include "receive/fms/fms_transmission_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "receive/fms/preamble_pattern.h"

namespace quorvel::receive::fms {

namespace {

constexpr int kFrameBits = static_cast<int>(air::kFmsBitsPerFrame);
// A frame counts as heard when its in-band level is at least this part of the preamble's;
// a frame cut to silence falls far below it even in strong noise.
constexpr double kPresentLevel = 0.4;
constexpr double kSilentLevel = 0.3;
// One bit's level varies more than a frame's: in noise at 0 dB a bit of the tone stays above
// this part of the preamble's level, while a bit of silence (the tone smeared into it by the
// filters) falls to a few hundredths.
constexpr double kHeardBitLevel = 0.1;
// Where the tone broke off a bit early and loud receiver noise took over, the bit after the
// tone has the level of that noise in band: at most 0.2 of the tone's with noise of a third
// of full scale after a clean follow-up cut after 11 bits, up to 0.39 with full-scale noise.
// The last bit of a follow-up sent whole keeps 0.63 or more next to the cut when clean, and
// 0.43 in noise at 12 dB. So a bit must also reach this part of the tone's level, unless the
// levels of the status frame's bits spread so widely that kLevelSpreads of their spreads
// below their mean lie lower: in noise at 3 dB the last bits of follow-ups read right lay
// within 2.2 spreads of the mean, the bits after an early break 31 or more spreads below it.
constexpr double kSteadyToneLevel = 0.4;
constexpr double kLevelSpreads = 6.0;
// The follow-up's cells have no check value: each of their twelve bits must carry a
// log-likelihood ratio of 5 (an error chance below 1 %).
constexpr double kMinFollowUpBitLlr = 5.0;
// The follow-up: cells 0 to 2 (bits 0 to 11) sound, cells 3 to 11 are silent.
constexpr int kFollowUpAudibleBits = 4 * static_cast<int>(air::kAudibleFollowUpCells);
// With a measurement the whole frame after a follow-up's cells is looked at: its level shows
// the cut unless the next transmission begins within about 25 bits of them. The next frame of
// the same transmission, 36 bits on, lies beyond this.
constexpr double kFollowUpNextStartBits = 28.0;
// Where a transmission ends, the first two bits after its last one tell at once that no
// further frame (or no further cell of a follow-up) began there: their level falls below this
// part of the preamble's (the filters smear the last tone to a few hundredths of it into the
// bit right after), while a bit of the tone in noise at 0 dB stays above it.
constexpr int kQuietBitsAfterEnd = 2;
constexpr double kQuietLevel = 0.2;

// The first frame places the line within a quarter bit and 1.5 % (beyond the 1 % of real
// sound cards); each further frame refines it over all bits so far.
struct FitLimits {
    double maxShiftBits;
    double maxLengthChange;
};
FitLimits LimitsForFrame(int index, int bitsSoFar) {
    return index == 0 ? FitLimits{0.25, 0.015} : FitLimits{0.1, 0.3 / bitsSoFar};
}
double Reach(BitTiming timing, int bits, FitLimits limits) {
    return FitBitTimingReach(timing, bits, limits.maxShiftBits, limits.maxLengthChange);
}
// The first frame's line once more when the first fit slipped: with the sync word's bits
// ahead of the frame counted, over a wider range, which covers senders 2 % off.
constexpr FitLimits kWideFirstFit{0.5, 0.025};
constexpr std::array<int, air::kFmsPreambleBits.size() - air::kFmsBitSyncOnes> kSyncWordBits = [] {
    std::array<int, air::kFmsPreambleBits.size() - air::kFmsBitSyncOnes> bits{};
    for (std::size_t k = 0; k < bits.size(); ++k)
        bits[k] = air::kFmsPreambleBits[air::kFmsBitSyncOnes + k];
    return bits;
}();

// Read one bit early, a frame of the FMS check code is a valid frame again whenever its last
// check bit is 0 (the code is cyclic, and the bit read in front, the sync word's last, is a 0
// too); read one bit late, whenever its first bit is 0. A line that puts the frame where the
// sync word ends reads the sync word better along it than moved a bit either way.
bool SyncWordInPlace(const FskSoftSignal& signal, BitTiming frame) {
    const float here = SyncWordScore(signal, frame, 0);
    return here > SyncWordScore(signal, frame, -1) && here > SyncWordScore(signal, frame, 1);
}

template <std::size_t N>
double MeanLevel(const FskSoftSignal& signal, const std::array<double, N>& centres,
                 std::size_t first, std::size_t last) {
    double sum = 0.0;
    for (std::size_t i = first; i <= last; ++i) sum += signal.level.ValueAt(centres[i]);
    return sum / static_cast<double>(last - first + 1);
}

// The standard deviation of the levels at centres `first` to `last` about their `mean`.
template <std::size_t N>
double LevelSpread(const FskSoftSignal& signal, const std::array<double, N>& centres,
                   std::size_t first, std::size_t last, double mean) {
    double squares = 0.0;
    for (std::size_t i = first; i <= last; ++i) {
        const double deviation = signal.level.ValueAt(centres[i]) - mean;
        squares += deviation * deviation;
    }
    return std::sqrt(squares / static_cast<double>(last - first + 1));
}

// The centre of the first bit of another transmission's preamble when one begins within the
// next `bits` bits from `position` on, at whatever fraction of a bit its own clock puts it.
constexpr double kNextStartBits = 24.0;
constexpr double kNextStartStep = 0.25;
std::optional<double> PreambleWithin(const FskSoftSignal& signal, double position,
                                     double bits = kNextStartBits) {
    const double bit = signal.samplesPerBit;
    for (double offset = -0.5; offset <= bits; offset += kNextStartStep) {
        const double start = position + offset * bit;
        if (PatternBitsMatch(signal, start, kWholePattern)) return start;
    }
    return std::nullopt;
}
// How far past `position` the signal must reach for PreambleWithin to read it all.
double PreambleWithinReach(const FskSoftSignal& signal, double position,
                           double bits = kNextStartBits) {
    return position +
           (bits + static_cast<double>(air::kFmsPreambleBits.size())) * signal.samplesPerBit + 2.0;
}
// A frame counts as heard when at least kPresentLevel of it sounds, so the next preamble may
// begin as late as this in a frame that is heard.
constexpr double kLatestStartInFrameBits = (1.0 - kPresentLevel) * kFrameBits + 2.0;

}  // namespace

FmsTransmissionReader::FmsTransmissionReader(const FskSoftSignal& signal, double patternCentre,
                                             std::size_t firstHeardBit, bool endAtOnce)
    : m_patternCentre(patternCentre),
      m_firstHeardBit(firstHeardBit),
      m_endAtOnce(endAtOnce),
      m_bits(signal.samplesPerBit * air::kFmsBitsPerSecond) {
    const double bit = signal.samplesPerBit;
    std::array<double, air::kFmsPreambleBits.size()> patternCentres{};
    std::array<float, air::kFmsPreambleBits.size()> preambleSoft{};
    for (std::size_t k = 0; k < patternCentres.size(); ++k) {
        patternCentres[k] = patternCentre + static_cast<double>(k) * bit;
        preambleSoft[k] = signal.soft.ValueAt(patternCentres[k]);
    }
    m_preambleLevel = MeanLevel(signal, patternCentres, firstHeardBit, patternCentres.size() - 1);
    m_singleBitReliability = MeasureReliability(preambleSoft, firstHeardBit);
    m_transmission.startSeconds =
        std::max(0.0, patternCentre - 0.5 * bit) / (bit * air::kFmsBitsPerSecond);
    m_timing = {patternCentre + static_cast<double>(air::kFmsPreambleBits.size()) * bit, bit};
    m_end = m_timing.firstCentre - 0.5 * bit;
}

void FmsTransmissionReader::MeasurePreamble(const stages::SampleWindow& samples) {
    std::array<float, air::kFmsPreambleBits.size()> preambleSoft{};
    m_bits.SoftBits(samples, {m_patternCentre, m_timing.samplesPerBit}, 0,
                    std::numeric_limits<int>::max(), preambleSoft);
    m_reliability = MeasureReliability(preambleSoft, m_firstHeardBit);
}

bool FmsTransmissionReader::Holds(const FskSoftSignal& signal, const stages::SampleWindow& samples,
                                  double fitReach) const {
    // One sample more for the interpolation between two values.
    const double reach = fitReach + 2.0;
    return reach < static_cast<double>(signal.soft.End()) &&
           m_bits.Reach(reach, m_timing.samplesPerBit) < static_cast<double>(samples.End());
}

double FmsTransmissionReader::NextStartBitsInFrame() const {
    // At once a pause before the next transmission shows in the levels before the frame is
    // read, so only a start right at it is left to find.
    return m_endAtOnce ? kNextStartBits : kLatestStartInFrameBits;
}

double FmsTransmissionReader::BitCentre(int bit) const {
    return m_timing.firstCentre + bit * m_timing.samplesPerBit;
}

std::optional<bool> FmsTransmissionReader::QuietAfter(const FskSoftSignal& signal, int bits,
                                                      bool inputEnded) const {
    if (!inputEnded &&
        BitCentre(bits + kQuietBitsAfterEnd - 1) + 2.0 >= static_cast<double>(signal.level.End()))
        return std::nullopt;
    for (int k = 0; k < kQuietBitsAfterEnd; ++k) {
        if (signal.level.ValueAt(BitCentre(bits + k)) >= kQuietLevel * m_preambleLevel)
            return false;
    }
    return true;
}

bool FmsTransmissionReader::MayBeFollowedUp() const {
    const auto& frames = m_transmission.frames;
    return frames.size() == 1 && frames[0].nibbles[8] == air::kStatusShortTextOrFollowUp &&
           !IsShortTextHeader(frames[0]);
}

std::optional<bool> FmsTransmissionReader::FollowUpCut(const FskSoftSignal& signal,
                                                       bool inputEnded) {
    const int bits = kFrameBits + kFollowUpAudibleBits;
    const std::optional<bool> quiet = QuietAfter(signal, bits, inputEnded);
    if (!quiet || *quiet || !MayBeFollowedUp()) return quiet;
    const double position = BitCentre(bits);
    if (!inputEnded &&
        PreambleWithinReach(signal, position) >= static_cast<double>(signal.soft.End()))
        return std::nullopt;
    m_nextStart = PreambleWithin(signal, position);
    return m_nextStart.has_value();
}

bool FmsTransmissionReader::Advance(const FskSoftSignal& signal,
                                    const stages::SampleWindow& samples, bool inputEnded) {
    while (!m_over && m_index < static_cast<int>(air::kMaxFrames)) {
        // A message is complete the moment its last bit is in: that no further frame follows,
        // or no further cell of a follow-up, shows within a few bits. A measurement waits for
        // a whole frame more, as the line fitted over it has always served it.
        if (m_index > 0 && m_endAtOnce) {
            const std::optional<bool> over = QuietAfter(signal, kFrameBits * m_index, inputEnded);
            if (!over) return false;
            if (*over) break;
        }
        if (m_index == 1 && m_endAtOnce) {
            const int heardBits = kFrameBits + kFollowUpAudibleBits;
            const std::optional<bool> cut = FollowUpCut(signal, inputEnded);
            if (!cut) return false;
            if (*cut) {
                const FitLimits limits = LimitsForFrame(1, heardBits);
                if (!inputEnded && !Holds(signal, samples, Reach(m_timing, heardBits, limits)))
                    return false;
                if (ReadCutFollowUp(signal, samples)) break;
            }
        }
        const int bitsSoFar = kFrameBits * (m_index + 1);
        const FitLimits limits = LimitsForFrame(m_index, bitsSoFar);
        double reach = Reach(m_timing, bitsSoFar, limits);
        // Whether the next transmission begins inside the frame is read a little past its end;
        // whether it cut a follow-up, further still (at once the end was looked for already).
        if (m_index > 0) {
            reach = std::max(reach, PreambleWithinReach(signal, BitCentre(kFrameBits * m_index),
                                                        NextStartBitsInFrame()));
        }
        if (m_index == 1 && !m_endAtOnce && MayBeFollowedUp()) {
            reach = std::max(
                reach, PreambleWithinReach(signal, BitCentre(kFrameBits + kFollowUpAudibleBits),
                                           kFollowUpNextStartBits));
        }
        if (!inputEnded && !Holds(signal, samples, reach)) return false;
        if (m_index == 0 && !PlaceFirstFrame(signal, samples, inputEnded)) return false;
        if (!ReadFrame(signal, samples)) m_over = true;
        ++m_index;
    }
    m_over = true;
    return true;
}

bool FmsTransmissionReader::PlaceFirstFrame(const FskSoftSignal& signal,
                                            const stages::SampleWindow& samples, bool inputEnded) {
    MeasurePreamble(samples);
    const FitLimits limits = LimitsForFrame(0, kFrameBits);
    const BitTiming fitted = FitBitTiming(signal.soft, m_timing, kFrameBits, limits.maxShiftBits,
                                          limits.maxLengthChange, TimingSearch::kWholeGrid);
    if (!SyncWordInPlace(signal, fitted)) {
        if (!inputEnded && !Holds(signal, samples, Reach(m_timing, kFrameBits, kWideFirstFit)))
            return false;
        m_timing =
            FitBitTiming(signal.soft, m_timing, kFrameBits, kWideFirstFit.maxShiftBits,
                         kWideFirstFit.maxLengthChange, TimingSearch::kWholeGrid, kSyncWordBits);
        m_timingFirm = SyncWordInPlace(signal, m_timing);
    } else {
        m_timing = fitted;
    }
    return true;
}

bool FmsTransmissionReader::ReadCutFollowUp(const FskSoftSignal& signal,
                                            const stages::SampleWindow& samples) {
    const int heardBits = kFrameBits + kFollowUpAudibleBits;
    const FitLimits limits = LimitsForFrame(1, heardBits);
    const BitTiming timing = FitBitTiming(signal.soft, m_timing, heardBits, limits.maxShiftBits,
                                          limits.maxLengthChange, TimingSearch::kCoarseToFine);
    std::array<double, kFollowUpAudibleBits> centres{};
    for (std::size_t i = 0; i < centres.size(); ++i) {
        centres[i] =
            timing.firstCentre + (kFrameBits + static_cast<double>(i)) * timing.samplesPerBit;
    }
    if (MeanLevel(signal, centres, 1, centres.size() - 2) < kPresentLevel * m_preambleLevel)
        return false;
    m_timing = timing;
    TakeCutFollowUp(signal, samples, centres);
    return true;
}

void FmsTransmissionReader::TakeCutFollowUp(const FskSoftSignal& signal,
                                            const stages::SampleWindow& samples,
                                            std::span<const double> centres) {
    // The tone stops after the last cell: its bits are read in blocks that end there, as the
    // filters smear the last tone into the silence after it.
    std::array<float, kFrameBits> softBits{};
    m_bits.SoftBits(samples, m_timing, kFrameBits, kFrameBits + kFollowUpAudibleBits - 1,
                    std::span(softBits).first(kFollowUpAudibleBits));
    const messages::HeardFrame partial = FrameFromSoftBits(softBits, m_reliability);
    m_transmission.followUpCut = true;
    std::copy_n(partial.nibbles.begin(), air::kAudibleFollowUpCells,
                m_transmission.followUpCells.begin());
    m_transmission.followUpClear =
        FollowUpBitsClear(signal, centres.first(kFollowUpAudibleBits),
                          std::span(softBits).first(kFollowUpAudibleBits));
    m_end = centres[kFollowUpAudibleBits - 1] + 0.5 * m_timing.samplesPerBit;
}

// The follow-up's cells have no check value, so each of their bits must be heard (a bit read
// from the silence after a cut still has a clear soft value, as the filters smear the last
// tone into it, but hardly any level), read the same way by the blocks and by the single-bit
// correlators, and clear to one of them: to the blocks as the status frame before tells how
// firmly they read mixed bits (its check value holds, so its bits are known; the preamble's,
// mostly a run of ones, they read more firmly), or to the correlators as the preamble tells.
// Next to the cut the filters smear the silence into the last bit, which the blocks then read
// weakly.
bool FmsTransmissionReader::FollowUpBitsClear(const FskSoftSignal& signal,
                                              std::span<const double> centres,
                                              std::span<const float> blockSoft) const {
    const double blockLlrPerSoft =
        m_statusSoft ? ReliabilityOfKnownBits(*m_statusSoft).llrPerSoft : 0.0;
    const double steadyLevel =
        m_statusLevel ? std::min(kSteadyToneLevel,
                                 m_statusLevel->mean - kLevelSpreads * m_statusLevel->spread)
                      : 0.0;
    const double heardLevel = std::max(kHeardBitLevel, steadyLevel) * m_preambleLevel;
    for (std::size_t i = 0; i < blockSoft.size(); ++i) {
        const float single = signal.soft.ValueAt(centres[i]);
        const bool heard = signal.level.ValueAt(centres[i]) >= heardLevel;
        const bool agree = (single > 0.0f) == (blockSoft[i] > 0.0f);
        const bool clear =
            std::fabs(blockSoft[i]) * blockLlrPerSoft >= kMinFollowUpBitLlr ||
            std::fabs(single) * m_singleBitReliability.llrPerSoft >= kMinFollowUpBitLlr;
        if (!heard || !agree || !clear) return false;
    }
    return true;
}

bool FmsTransmissionReader::ReadFrame(const FskSoftSignal& signal,
                                      const stages::SampleWindow& samples) {
    const int bitsSoFar = kFrameBits * (m_index + 1);
    const FitLimits limits = LimitsForFrame(m_index, bitsSoFar);
    if (m_index > 0) {
        m_timing = FitBitTiming(signal.soft, m_timing, bitsSoFar, limits.maxShiftBits,
                                limits.maxLengthChange, TimingSearch::kCoarseToFine);
    }
    const double frameStart = m_timing.firstCentre + kFrameBits * m_index * m_timing.samplesPerBit;
    std::array<float, kFrameBits> softBits{};
    std::array<double, kFrameBits> centres{};
    for (std::size_t i = 0; i < softBits.size(); ++i) {
        centres[i] = frameStart + static_cast<double>(i) * m_timing.samplesPerBit;
    }
    m_bits.SoftBits(samples, m_timing, kFrameBits * m_index, kFrameBits * (m_index + 1) - 1,
                    softBits);
    const double frameEnd = frameStart + (kFrameBits - 0.5) * m_timing.samplesPerBit;

    // The first and last bit of a stretch are skipped: the correlators smear its edges.
    const double wholeLevel = MeanLevel(signal, centres, 1, kFrameBits - 2) / m_preambleLevel;
    if (m_index == 1) {
        const double audible =
            MeanLevel(signal, centres, 1, kFollowUpAudibleBits - 2) / m_preambleLevel;
        const double cut =
            MeanLevel(signal, centres, kFollowUpAudibleBits + 1, kFrameBits - 2) / m_preambleLevel;
        // The silence after the audible cells, or the next transmission right behind them.
        const std::optional<double> nextStart =
            !m_endAtOnce && cut >= kSilentLevel && MayBeFollowedUp()
                ? PreambleWithin(signal, centres[kFollowUpAudibleBits], kFollowUpNextStartBits)
                : std::nullopt;
        if (audible >= kPresentLevel && (cut < kSilentLevel || nextStart)) {
            m_nextStart = nextStart;
            TakeCutFollowUp(signal, samples, centres);
            return false;
        }
    }
    if (wholeLevel < kPresentLevel) return false;
    messages::HeardFrame frame = FrameFromSoftBits(softBits, m_reliability);
    frame.checkValid = frame.checkValid && m_timingFirm;
    // A chain cut short may be followed by the next transmission sooner than the levels show
    // a pause: a frame that fails its check where another preamble begins is that one's.
    if (m_index > 0 && !frame.checkHolds) {
        m_nextStart = PreambleWithin(signal, frameStart, NextStartBitsInFrame());
        if (m_nextStart) return false;
    }
    if (!ContinuesChain(m_transmission.frames, frame)) {
        if (!ChainMayGoOn(m_transmission.frames)) return false;
        m_nextStart = PreambleWithin(signal, frameStart);
        if (m_nextStart) return false;
    }
    m_transmission.frames.push_back(frame);
    if (m_index == 0 && frame.checkHolds) {
        m_statusSoft.emplace();
        std::transform(softBits.begin(), softBits.end(), m_statusSoft->begin(),
                       [](float value) { return std::fabs(value); });
        const double mean = wholeLevel * m_preambleLevel;
        m_statusLevel = FrameLevels{
            wholeLevel, LevelSpread(signal, centres, 1, kFrameBits - 2, mean) / m_preambleLevel};
    }
    // A first frame that fails its check may be a transmission cut short with the next one
    // starting inside it, so the search for a start goes on from before it. Inside a chain
    // it does not: the data of a text telegram may look like a preamble, and frames read
    // from there a bit or two off can pass their check.
    if (frame.checkHolds || m_index > 0) m_end = frameEnd;
    return true;
}

double FmsTransmissionReader::End() const {
    // The line fitted to this transmission may run a little late by the next one's start.
    return m_nextStart ? std::min(m_end, *m_nextStart - m_timing.samplesPerBit) : m_end;
}

FmsTransmissionSpan FmsTransmissionReader::Span() const {
    const std::size_t frameBits = air::kFmsBitsPerFrame * m_transmission.frames.size() +
                                  (m_transmission.followUpCut ? 4 * air::kAudibleFollowUpCells : 0);
    return {m_timing, m_firstHeardBit, air::kFmsPreambleBits.size() + frameBits, m_preambleLevel};
}

}  // namespace quorvel::receive::fms
