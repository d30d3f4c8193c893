#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tone_block_classifier.h"
#include "tone_run_tracker.h"

namespace {

bool SameRuns(const std::vector<ToneRun>& a, const std::vector<ToneRun>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].tone != b[i].tone || a[i].firstBlock != b[i].firstBlock ||
            a[i].lastBlock != b[i].lastBlock)
            return false;
    }
    return true;
}

// The five-tone stage leaves a block unclassified when the blocks on either side carry no
// tone, and hands the blocks over in pairs. That is sound only because a block alone between
// blocks without a tone changes nothing the tracker shows one block later: the same runs
// handed out, the same earliest open block. Label streams of runs, gaps, stray blocks and
// every tone, with the alone blocks at even positions told as no tone, must give the same.
TEST(ToneRunTracker, ABlockAloneBetweenBlocksWithoutToneChangesNothingOneBlockLater) {
    std::mt19937 engine(5);
    for (int trial = 0; trial < 200; ++trial) {
        // Labels that mostly keep the last one: runs of a few blocks, with strays between.
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        std::uniform_int_distribution<int> anyLabel(kNoTone, kRepeatTone);
        const double keep = 0.3 + 0.6 * chance(engine);
        std::vector<int> labels(601);
        int label = kNoTone;
        for (int& l : labels) {
            if (chance(engine) > keep) label = chance(engine) < 0.5 ? kNoTone : anyLabel(engine);
            l = label;
        }
        ToneRunTracker every, paired;
        std::vector<ToneRun> everyRuns, pairedRuns;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            const bool before = k > 0 && labels[k - 1] != kNoTone;
            const bool after = k + 1 < labels.size() && labels[k + 1] != kNoTone;
            every.Add(labels[k]);
            paired.Add(k % 2 == 0 && !before && !after ? kNoTone : labels[k]);
            if (k % 2 == 0) continue;
            every.TakeRuns(everyRuns);
            paired.TakeRuns(pairedRuns);
            ASSERT_TRUE(SameRuns(everyRuns, pairedRuns)) << "trial " << trial << " block " << k;
            ASSERT_EQ(every.EarliestOpenBlock(), paired.EarliestOpenBlock())
                << "trial " << trial << " block " << k;
        }
        // The odd count leaves a last block alone, as the stage's Finish does.
        every.Finish();
        paired.Finish();
        every.TakeRuns(everyRuns);
        paired.TakeRuns(pairedRuns);
        ASSERT_TRUE(SameRuns(everyRuns, pairedRuns)) << "trial " << trial;
    }
}

}  // namespace
