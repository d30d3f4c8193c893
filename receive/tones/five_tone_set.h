#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "air/five_tone_tables.h"
#include "receive/tones/tone_block_classifier.h"

namespace quorvel::receive::tones {

// The five-tone standards one stage listens for at once, because one classifier's tones serve
// them all: the tones of all their tables, each once, and how each tone reads in each standard.
class FiveToneSet {
public:
    // `standards`: 1 or more, whose tables together hold at most kMaxSetTones tones.
    explicit FiveToneSet(std::vector<const air::FiveToneStandard*> standards);

    // Every five-tone standard, in the two sets a receiver's filters tell apart: the ZVEI tone
    // set with both repeat tones (ZVEI-1, ZVEI-2, ZVEI-3, DZVEI), and CCIR's (CCIR, EEA).
    static std::vector<FiveToneSet> Every();

    std::span<const std::int32_t> Hertz() const { return m_hertz; }
    std::span<const air::FiveToneStandard* const> Standards() const { return m_standards; }
    // The tone index (a digit or kRepeatTone) that the set's tone `setTone` has in standard
    // number `standard`, or kNoTone where that standard has no such tone.
    int ToneIn(std::size_t standard, int setTone) const;
    // The shortest and the longest tone of the standards, in seconds.
    double ShortestToneSeconds() const;
    double LongestToneSeconds() const;

private:
    std::vector<const air::FiveToneStandard*> m_standards;
    std::vector<std::int32_t> m_hertz;
    std::vector<std::array<int, kMaxSetTones>> m_tones;  // per standard, per set tone
};

}  // namespace quorvel::receive::tones
