#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

#include "sound/source_stop.h"

namespace quorvel::sound {

// When a read that waits for input gives up: never (the default), or once a time of the
// steady clock has passed. A read that gave up returns 0 like one at the end of the input;
// the caller tells them apart by Passed() and reads again.
class ReadDeadline {
public:
    ReadDeadline() = default;
    static ReadDeadline After(std::chrono::milliseconds wait) {
        ReadDeadline deadline;
        deadline.m_at = std::chrono::steady_clock::now() + wait;
        return deadline;
    }

    bool Passed() const { return m_at && std::chrono::steady_clock::now() >= *m_at; }
    // How long one wait may last before the stop and the deadline are looked at again:
    // kStopPollMilliseconds, or less when the deadline comes sooner (0 once it has passed).
    int PollMilliseconds() const {
        if (!m_at) return kStopPollMilliseconds;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*m_at - std::chrono::steady_clock::now());
        return static_cast<int>(
            std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, kStopPollMilliseconds));
    }

private:
    std::optional<std::chrono::steady_clock::time_point> m_at;
};

}  // namespace quorvel::sound
