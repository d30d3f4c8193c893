/*
 * Matches telegrams with the status messages that acknowledge them and records the outcome of
 * every attempt. Each message first expires old entries by its start time, then either answers a
 * waiting attempt or opens a new one that takes over the attempt times of an earlier equal
 * telegram. Open entries include unanswered attempts kept to count repeats, while outcomes queue
 * separately until they are collected, so times must not run backwards.
 */
#include "receive/fms/fms_handshakes.h"

#include <algorithm>
#include <utility>

namespace quorvel::receive::fms {

namespace {

// How long after an unacknowledged attempt the same telegram still counts as its repeat.
// Units in the field repeat after their acknowledgement time-out plus a retry interval of a
// few seconds with some spread; 10 s holds five-second intervals with room to spare, and a
// telegram sent again much later is a new message.
constexpr double kRepeatHorizonSeconds = 10.0;

// Nibble 9 carries the direction flag, so equal content sent the other way is no repeat.
bool SameMessage(const telegram::FrameNibbles& a, const telegram::FrameNibbles& b) {
    return std::equal(a.begin(), a.begin() + 10, b.begin());
}

}  // namespace

double FmsMessageEndSeconds(const messages::FmsMessage& message) {
    std::size_t bits = air::kFmsPreambleBits.size() + air::kFmsBitsPerFrame;
    switch (message.kind) {
        case messages::FmsMessageKind::kStatus: break;
        case messages::FmsMessageKind::kStatusWithFollowUp:
            bits += 4 * air::kAudibleFollowUpCells;
            break;
        case messages::FmsMessageKind::kShortText:
            bits += air::kFmsBitsPerFrame * message.textFrames.size();
            break;
    }
    return message.startSeconds + static_cast<double>(bits) / air::kFmsBitsPerSecond;
}

FmsHandshakePairing::FmsHandshakePairing(double ackWindowSeconds)
    : m_ackWindowSeconds(ackWindowSeconds) {}

void FmsHandshakePairing::Resolve(Open& open, bool acknowledged, double atSeconds) {
    open.waiting = false;
    FmsHandshake& handshake = open.handshake;
    handshake.acknowledged = acknowledged;
    handshake.acknowledgementSeconds = acknowledged ? atSeconds : 0.0;
    // With an end at 2.0 s and a window of 1.5 s, a repeat at 3.0 s sets this; expiry passes
    // exactly 3.5 s and does not.
    handshake.repeatedWithinWindow =
        !acknowledged && atSeconds < handshake.endSeconds + m_ackWindowSeconds;
    handshake.resolvedSeconds = atSeconds;
    // Copied, not moved: an unanswered entry stays open and its attempt times are still needed for
    // a repeat.
    m_resolved.push_back(handshake);
}

void FmsHandshakePairing::Forget(double nowSeconds) {
    for (Open& open : m_open) {
        const double windowEnd = open.handshake.endSeconds + m_ackWindowSeconds;
        // Strictly later, so an acknowledgement starting exactly at the window's end still counts.
        // The record gets the window's end, however late this call comes.
        if (open.waiting && nowSeconds > windowEnd) Resolve(open, false, windowEnd);
    }
    std::erase_if(m_open, [&](const Open& open) {
        return !open.waiting && (open.handshake.acknowledged ||
                                 nowSeconds > open.handshake.endSeconds + kRepeatHorizonSeconds);
    });
}

FmsHandshakeRole FmsHandshakePairing::Take(const messages::FmsMessage& message) {
    Forget(message.startSeconds);
    if (!message.Valid()) return {};
    const telegram::FrameNibbles& telegram = message.header.nibbles;

    if (message.kind == messages::FmsMessageKind::kStatus) {
        for (Open& open : m_open) {
            if (open.waiting && telegram::Acknowledges(telegram, open.handshake.telegram)) {
                Resolve(open, true, message.startSeconds);
                // Drops the entry just acknowledged, so the same telegram sent again counts as a
                // first sending.
                Forget(message.startSeconds);
                return {FmsHandshakeRole::Kind::kAcknowledgement, 0};
            }
        }
    }

    FmsHandshake handshake;
    handshake.telegram = telegram;
    // At most one entry can match, since a repeat replaces its predecessor.
    const auto earlier = std::find_if(m_open.begin(), m_open.end(), [&](const Open& open) {
        return SameMessage(open.handshake.telegram, telegram);
    });
    if (earlier != m_open.end()) {
        // Sent again before its window passed: the earlier attempt went unanswered.
        if (earlier->waiting) Resolve(*earlier, false, message.startSeconds);
        handshake.attemptSeconds = earlier->handshake.attemptSeconds;
        m_open.erase(earlier);
    }
    handshake.attemptSeconds.push_back(message.startSeconds);
    handshake.endSeconds = FmsMessageEndSeconds(message);
    // Read before the move below empties the attempt list; attempts at 1.0 s and 4.0 s give 1.
    const int repeat = handshake.Repeat();
    m_open.push_back({std::move(handshake), true});
    return {FmsHandshakeRole::Kind::kAttempt, repeat};
}

std::vector<FmsHandshake> FmsHandshakePairing::TakeResolved(double nowSeconds) {
    Forget(nowSeconds);
    return std::exchange(m_resolved, {});
}

std::vector<FmsHandshake> FmsHandshakePairing::Finish(double endSeconds) {
    Forget(endSeconds);
    m_open.clear();
    return std::exchange(m_resolved, {});
}

}  // namespace quorvel::receive::fms
