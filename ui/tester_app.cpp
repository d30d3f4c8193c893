#include "ui/tester_app.h"

#include "ui/tester_dlg.h"

namespace quorvel::ui {

// The one application object; WinMain finds it.
CTesterApp theApp;

BOOL CTesterApp::InitInstance() {
    CTesterDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

}  // namespace quorvel::ui
