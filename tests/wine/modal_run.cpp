/*
 * A thread timer carries no user data, so two file-level pointers hand the dialog and the steps to
 * its callback while DoModal runs.
 */
#include "tests/wine/modal_run.h"

namespace quorvel {

namespace {

ui::CDialogBase* g_dialog = nullptr;
const std::function<void(HWND)>* g_steps = nullptr;

void CALLBACK RunSteps(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND window = g_dialog->GetSafeHwnd();
    if (!window || !IsWindowVisible(window)) return;
    // Stopped before the steps run, because a message loop inside them could dispatch another tick
    // and start them again.
    KillTimer(nullptr, timer);
    (*g_steps)(window);
    EndDialog(window, 0);
}

}  // namespace

void RunModal(ui::CDialogBase& dialog, const std::function<void(HWND)>& steps) {
    g_dialog = &dialog;
    g_steps = &steps;
    SetTimer(nullptr, 0, 10, RunSteps);
    dialog.DoModal();
    g_dialog = nullptr;
    g_steps = nullptr;
}

}  // namespace quorvel
