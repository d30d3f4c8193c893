#pragma once

#include <optional>
#include <vector>

// A stretch of blocks that carry one tone.
struct ToneRun {
    int tone;
    int firstBlock;
    int lastBlock;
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
    // No more blocks: the runs still open are complete.
    void Finish();

    // Moves the completed runs, in order, to the end of `runs`.
    void TakeRuns(std::vector<ToneRun>& runs);
    // The first block a run handed out later can start at.
    int EarliestOpenBlock() const;

private:
    void CloseFragment();

    int m_blocks = 0;                   // labels added so far
    std::optional<ToneRun> m_fragment;  // the fragment the last label extended
    std::optional<ToneRun> m_run;       // the run that a later fragment may still extend
    std::vector<ToneRun> m_done;
};
