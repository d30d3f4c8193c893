#pragma once

#include <windows.h>

namespace quorvel::ui {

// An exception that reaches a dialog procedure is a fault of the program. This tells of it
// in the debugger's output and in a message box owned by the dialog that names the message
// (number and parameters) and the exception's text (`what`, none if it had none); the
// dialog then goes on. While one such box is open, a further fault goes to the debugger's
// output only, so that a fault repeated by every repaint cannot stack up boxes.
void ReportDialogFault(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                       const char* what) noexcept;

// The message box's caption.
inline constexpr const wchar_t* kDialogFaultCaption = L"Interner Fehler";

}  // namespace quorvel::ui
