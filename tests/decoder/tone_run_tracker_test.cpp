#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "receive/tones/tone_block_classifier.h"
#include "receive/tones/tone_run_tracker.h"

namespace quorvel {

namespace {

bool SameRuns(const std::vector<receive::tones::ToneRun>& a,
              const std::vector<receive::tones::ToneRun>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].tone != b[i].tone || a[i].firstBlock != b[i].firstBlock ||
            a[i].lastBlock != b[i].lastBlock)
            return false;
    }
    return true;
}

// One character a block: '.' no tone, '0' to '9' and 'R' (the repeat tone) a tone.
std::vector<int> Labels(const std::string& blocks) {
    std::vector<int> labels;
    for (const char c : blocks)
        labels.push_back(c == '.'   ? receive::tones::kNoTone
                         : c == 'R' ? air::kRepeatTone
                                    : c - '0');
    return labels;
}

std::vector<receive::tones::ToneRun> RunsOf(const std::vector<int>& labels) {
    receive::tones::ToneRunTracker tracker;
    for (const int label : labels) tracker.Add(label);
    tracker.Finish();
    std::vector<receive::tones::ToneRun> runs;
    tracker.TakeRuns(runs);
    return runs;
}

// The rules the five-tone stage relies on, and that decide how few blocks it may classify: a
// single block is dropped, but two are kept and joined with their tone's neighbours across up
// to four blocks, so a tone whose every third block is spoilt is still one run.
TEST(ToneRunTracker, DropsSingleBlocksAndJoinsFragmentsAcrossShortGaps) {
    const struct {
        const char* blocks;
        std::vector<receive::tones::ToneRun> runs;
    } cases[] = {
        {"..3..3..", {}},
        {"..33..", {{3, 2, 3}}},
        {"33.33.33.33", {{3, 0, 10}}},
        {"33....33", {{3, 0, 7}}},
        {"33.....33", {{3, 0, 1}, {3, 7, 8}}},
        {"333.4.333", {{3, 0, 8}}},
        {"333.44.333", {{3, 0, 2}, {4, 4, 5}, {3, 7, 9}}},
        {"11RR11", {{1, 0, 1}, {air::kRepeatTone, 2, 3}, {1, 4, 5}}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SameRuns(RunsOf(Labels(c.blocks)), c.runs)) << c.blocks;
    }
}

// Blocks handed over in pairs, the first of a pair told only when the tracker asks for it,
// must leave the tracker after every pair as telling every block does: the same runs handed
// out, the same earliest open block. Label streams of runs, gaps, stray blocks and every
// tone; an odd count leaves a last block alone, as the stage's end does.
TEST(ToneRunTracker, PairsLeaveUnaskedOnlyBlocksThatCannotMatter) {
    std::mt19937 engine(5);
    for (int trial = 0; trial < 200; ++trial) {
        // Labels that mostly keep the last one: runs of a few blocks, with strays between.
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        std::uniform_int_distribution<int> anyLabel(receive::tones::kNoTone, air::kRepeatTone);
        const double keep = 0.3 + 0.6 * chance(engine);
        std::vector<int> labels(601);
        int label = receive::tones::kNoTone;
        for (int& l : labels) {
            if (chance(engine) > keep)
                label = chance(engine) < 0.5 ? receive::tones::kNoTone : anyLabel(engine);
            l = label;
        }
        receive::tones::ToneRunTracker every, paired;
        std::vector<receive::tones::ToneRun> everyRuns, pairedRuns;
        std::size_t k = 0;
        for (; k + 2 <= labels.size(); k += 2) {
            every.Add(labels[k]);
            every.Add(labels[k + 1]);
            paired.AddPair([&] { return labels[k]; }, labels[k + 1]);
            every.TakeRuns(everyRuns);
            paired.TakeRuns(pairedRuns);
            ASSERT_TRUE(SameRuns(everyRuns, pairedRuns)) << "trial " << trial << " block " << k;
            ASSERT_EQ(every.EarliestOpenBlock(), paired.EarliestOpenBlock())
                << "trial " << trial << " block " << k;
        }
        every.Add(labels[k]);
        paired.AddLast([&] { return labels[k]; });
        every.Finish();
        paired.Finish();
        every.TakeRuns(everyRuns);
        paired.TakeRuns(pairedRuns);
        ASSERT_TRUE(SameRuns(everyRuns, pairedRuns)) << "trial " << trial;
    }
}

// Where no block carries a tone, the first of every pair and a last block alone go unasked.
TEST(ToneRunTracker, AsksForNoBlockOfAToneFreeStretch) {
    receive::tones::ToneRunTracker tracker;
    int asked = 0;
    const auto label = [&] {
        ++asked;
        return receive::tones::kNoTone;
    };
    for (int pair = 0; pair < 50; ++pair) tracker.AddPair(label, receive::tones::kNoTone);
    tracker.AddLast(label);
    EXPECT_EQ(asked, 0);
}

}  // namespace

}  // namespace quorvel
