#include <signal.h>

#include "sound/source_stop.h"
#include "sound/source_stop_flag.h"

namespace quorvel::sound {

namespace {

void OnStopSignal(int) { RequestSourceStop(); }

}  // namespace

// Without SA_RESTART a blocked read returns at once; SA_RESETHAND makes a second signal end
// the process even if the first stop is not honoured.
void StopSourcesOnInterrupt() {
    ClearSourceStop();
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

namespace {

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

StopSignalsHeld::StopSignalsHeld() {
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

StopSignalsHeld::~StopSignalsHeld() {
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

}  // namespace quorvel::sound
