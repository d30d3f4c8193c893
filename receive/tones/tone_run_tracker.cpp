#include "receive/tones/tone_run_tracker.h"

namespace quorvel::receive::tones {

namespace {

constexpr int kMinFragmentBlocks = 2;
constexpr int kMaxJoinGapBlocks = 4;

}  // namespace

void ToneRunTracker::Add(int label) {
    const std::int64_t block = m_blocks++;
    m_lastLabel = label;
    if (m_fragment && m_fragment->tone == label && m_fragment->lastBlock == block - 1) {
        m_fragment->lastBlock = block;
    } else {
        CloseFragment();
        if (label != kNoTone) m_fragment = ToneRun{label, block, block};
    }
    // The open run can grow only by a fragment of its tone that starts within the gap.
    if (!m_run) return;
    const bool extendable = m_fragment && m_fragment->tone == m_run->tone &&
                            m_fragment->firstBlock - m_run->lastBlock - 1 <= kMaxJoinGapBlocks;
    if (!extendable && m_blocks - m_run->lastBlock - 1 > kMaxJoinGapBlocks) {
        m_done.push_back(*m_run);
        m_run.reset();
    }
}

void ToneRunTracker::Finish() {
    CloseFragment();
    if (m_run) m_done.push_back(*m_run);
    m_run.reset();
}

void ToneRunTracker::TakeRuns(std::vector<ToneRun>& runs) {
    runs.insert(runs.end(), m_done.begin(), m_done.end());
    m_done.clear();
}

std::int64_t ToneRunTracker::EarliestOpenBlock() const {
    if (m_run) return m_run->firstBlock;
    if (m_fragment) return m_fragment->firstBlock;
    return m_blocks;
}

void ToneRunTracker::CloseFragment() {
    if (!m_fragment) return;
    const ToneRun fragment = *m_fragment;
    m_fragment.reset();
    if (fragment.lastBlock - fragment.firstBlock + 1 < kMinFragmentBlocks) return;
    if (m_run && m_run->tone == fragment.tone &&
        fragment.firstBlock - m_run->lastBlock - 1 <= kMaxJoinGapBlocks) {
        m_run->lastBlock = fragment.lastBlock;
        return;
    }
    if (m_run) m_done.push_back(*m_run);
    m_run = fragment;
}

}  // namespace quorvel::receive::tones
