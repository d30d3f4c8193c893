#pragma once

#include <windows.h>

namespace quorvel::ui {

class CDialogBase;

// The program's one application object. WinMain calls its InitInstance once; when that
// returns FALSE the program ends, since there is no message loop of the application's own.
class CApplication {
public:
    CApplication();
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    virtual BOOL InitInstance() = 0;

    // The application object of this program, or none (the in-process tests have none).
    static CApplication* Current();

    // An icon resource of the program, at the system's icon size; shared, never destroyed.
    static HICON LoadIcon(UINT id);

    // The window that owns dialogs run without a parent.
    CDialogBase* m_pMainWnd = nullptr;
};

}  // namespace quorvel::ui
