#include "ui/dialog_fault.h"

#include <cwchar>
#include <iterator>

namespace quorvel::ui {

namespace {

// The one user-interface thread shows at most one fault box at a time.
bool g_faultBoxOpen = false;

}  // namespace

// Fixed buffers: nothing here may fail for lack of memory, since it runs where an
// exception has just been caught.
void ReportDialogFault(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                       const char* what) noexcept {
    wchar_t reason[256] = L"unbekannte Ausnahme";
    if (what && *what) {
        MultiByteToWideChar(CP_ACP, 0, what, -1, reason, static_cast<int>(std::size(reason)));
        reason[std::size(reason) - 1] = L'\0';
    }
    wchar_t text[512];
    std::swprintf(text, std::size(text),
                  L"Fehler bei der Nachricht 0x%04X (wParam 0x%08lX, lParam 0x%08lX): %ls\n\n"
                  L"Das Programm arbeitet weiter; bitte das Ergebnis pr\u00FCfen.",
                  message, static_cast<unsigned long>(wParam), static_cast<unsigned long>(lParam),
                  reason);
    OutputDebugStringW(text);
    OutputDebugStringW(L"\n");
    if (g_faultBoxOpen) return;
    g_faultBoxOpen = true;
    MessageBoxW(dialog, text, kDialogFaultCaption, MB_OK | MB_ICONERROR);
    g_faultBoxOpen = false;
}

}  // namespace quorvel::ui
