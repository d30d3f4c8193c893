#pragma once

#include <windows.h>

#include <functional>

#include "ui/dialog_base.h"

namespace quorvel {

// Runs the dialog modally and, once its window is up, calls `steps` from inside its modal
// loop (through a thread timer, which the loop dispatches); the dialog ends when the steps
// return.
void RunModal(ui::CDialogBase& dialog, const std::function<void(HWND)>& steps);

}  // namespace quorvel
