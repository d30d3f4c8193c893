#pragma once

#include <windows.h>

#include <chrono>

namespace quorvel {

// The machine is shared and noisy: everything a test waits for is polled with a generous
// timeout instead of slept for.
inline constexpr std::chrono::milliseconds kPatience{20000};

template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Sleep(10);
    }
    return true;
}

// Does `action` until `condition` holds, waiting a second for it after each try; for the
// few steps where Wine loses an event now and then.
template <class Action, class Condition>
bool RetryUntil(Action action, Condition condition, int tries = 5) {
    for (int i = 0; i < tries; ++i) {
        action();
        if (WaitUntil(condition, std::chrono::milliseconds(1000))) return true;
    }
    return false;
}

}  // namespace quorvel
