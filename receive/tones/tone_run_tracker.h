#pragma once

#include <cstdint>

#include <optional>
#include <vector>

#include "receive/tones/tone_block_classifier.h"

namespace quorvel::receive::tones {

// A stretch of blocks that carry one tone.
struct ToneRun {
    int tone;
    // Block numbers count from the start of the input: 64-bit, as a device may be listened
    // to for months (5 ms blocks overflow 32 bits after 124 days).
    std::int64_t firstBlock;
    std::int64_t lastBlock;
};

// Gathers the block labels, one at a time, into runs of one tone: fragments shorter than two
// blocks are dropped, then neighbours of the same tone are joined across gaps of up to four
// blocks. Two neighbouring tones of a call always differ (the repeat tone sees to that), so
// joining never merges two tones into one. Each run is handed out once nothing later can
// extend it.
class ToneRunTracker {
public:
    // The label of the next block: a tone index or kNoTone.
    void Add(int label);

    // The labels of the next two blocks, the first asked for (`labelFirst()`) only when the
    // block before it or `second` carries a tone. Between two blocks without one it could only
    // start a one-block fragment, which is dropped: after the pair the tracker is in the state
    // it would be in had that block been told. So a caller that hands over whole pairs may
    // leave every other block of a tone-free stretch unlabelled.
    //
    // No more can be left out: two neighbouring blocks without a label could hide a fragment
    // that is kept and joined, as in a tone whose every third block is spoilt by a click.
    template <typename LabelFirst>
    void AddPair(LabelFirst&& labelFirst, int second) {
        Add(m_lastLabel != kNoTone || second != kNoTone ? labelFirst() : kNoTone);
        Add(second);
    }
    // The label of a last block that has no second one after it, asked for only when the
    // block before it carries a tone.
    template <typename LabelLast>
    void AddLast(LabelLast&& labelLast) {
        Add(m_lastLabel != kNoTone ? labelLast() : kNoTone);
    }

    // No more blocks: the runs still open are complete.
    void Finish();

    // Moves the completed runs, in order, to the end of `runs`.
    void TakeRuns(std::vector<ToneRun>& runs);
    // The first block a run handed out later can start at.
    std::int64_t EarliestOpenBlock() const;

private:
    void CloseFragment();

    std::int64_t m_blocks = 0;          // labels added so far
    int m_lastLabel = kNoTone;          // the last label added
    std::optional<ToneRun> m_fragment;  // the fragment the last label extended
    std::optional<ToneRun> m_run;       // the run that a later fragment may still extend
    std::vector<ToneRun> m_done;
};

}  // namespace quorvel::receive::tones
