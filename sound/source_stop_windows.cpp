#include <windows.h>

#include "sound/source_stop.h"
#include "sound/source_stop_flag.h"

namespace quorvel::sound {

namespace {

// Runs on a thread of its own. The first Ctrl+C or Ctrl+Break is taken as the stop; the
// handler then removes itself, so that a second one ends the process the usual way.
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    RequestSourceStop();
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    return TRUE;
}

}  // namespace

void StopSourcesOnInterrupt() {
    ClearSourceStop();
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

StopSignalsHeld::StopSignalsHeld() = default;
StopSignalsHeld::~StopSignalsHeld() = default;

}  // namespace quorvel::sound
