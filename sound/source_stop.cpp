#include "sound/source_stop.h"

#include <atomic>

#include "sound/source_stop_flag.h"

namespace quorvel::sound {

namespace {

std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop is set from a signal handler");

}  // namespace

void RequestSourceStop() noexcept { g_stopRequested.store(true); }

bool SourceStopRequested() noexcept { return g_stopRequested.load(); }

void ClearSourceStop() noexcept { g_stopRequested.store(false); }

}  // namespace quorvel::sound
