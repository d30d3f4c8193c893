#pragma once

namespace quorvel::sound {

// One stop for every sample source of the process, asked for from wherever the end comes
// from: a signal handler, the console's Ctrl+C handler, another thread. A source that waits
// for input looks at it at least every kStopPollMilliseconds and then ends its Read with 0.
inline constexpr int kStopPollMilliseconds = 20;

// Async-signal-safe: sets one lock-free flag.
void RequestSourceStop() noexcept;
bool SourceStopRequested() noexcept;

// Clears an earlier stop and lets the first Ctrl+C (on POSIX also SIGTERM) request a stop
// instead of ending the process; a second one ends it the usual way.
void StopSourcesOnInterrupt();

// While it lives, the stop signals (on POSIX) are held back from the calling thread, and
// threads it starts meanwhile keep them held: the signal then reaches the one thread left
// that takes it, whose blocked read it cuts short. Nothing to do on Windows.
class StopSignalsHeld {
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
};

}  // namespace quorvel::sound
