#include "ui/dialog_base.h"

#include <commctrl.h>

#include <exception>

#include "ui/application.h"
#include "ui/cp1252_edit.h"
#include "ui/default_button.h"
#include "ui/dialog_fault.h"

namespace quorvel::ui {

namespace {

// Messages whose result a dialog procedure returns itself instead of through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
    switch (message) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG: return true;
        default: return false;
    }
}

// A multi-line edit without ES_WANTRETURN takes no line break, so Enter in it is the
// dialog's accept key. Windows' edit control leaves that key to the dialog manager; Wine's
// keeps it and drops it. This answer makes both behave alike.
LRESULT CALLBACK LeaveEnterToDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR) {
    // The control answers first; its claim to all keys is then dropped for a pressed Enter alone,
    // so other keys still reach it. lParam is null when the query is about no particular message.
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_GETDLGCODE && lParam) {
        const MSG* key = reinterpret_cast<const MSG*>(lParam);
        if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN) result &= ~DLGC_WANTALLKEYS;
    }
    return result;
}

BOOL CALLBACK AdjustMultiLineEdit(HWND control, LPARAM) {
    wchar_t className[16] = {};
    GetClassNameW(control, className, 16);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (lstrcmpiW(className, L"Edit") == 0 && (style & ES_MULTILINE) && !(style & ES_WANTRETURN)) {
        // Subclasses are told apart by procedure and id together, so id 0 here does not clash with
        // the other subclasses that use 0 on the same control.
        SetWindowSubclass(control, LeaveEnterToDialog, 0, 0);
    }
    return TRUE;
}

}  // namespace

CDialogBase::CDialogBase(UINT templateId, HWND parent)
    : m_templateId(templateId), m_hParent(parent) {}

INT_PTR CDialogBase::DoModal() {
    HWND owner = m_hParent;
    if (!owner) {
        const CApplication* application = CApplication::Current();
        // A main dialog starting itself has no window yet to act as owner, so it runs without one.
        if (application && application->m_pMainWnd && application->m_pMainWnd != this) {
            owner = application->m_pMainWnd->GetSafeHwnd();
        }
    }
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), owner,
                           DialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialogBase::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(m_hWnd, bSaveAndValidate != FALSE);
    DoDataExchange(dx);
    return dx.m_bFailed ? FALSE : TRUE;
}

BOOL CDialogBase::OnInitDialog() {
    UpdateData(FALSE);
    // TRUE lets the dialog manager set the initial focus; an override that sets the focus itself
    // must return FALSE.
    return TRUE;
}

void CDialogBase::DoDataExchange(CDataExchange&) {}

void CDialogBase::OnOK() {
    // A failed check keeps the dialog open, though the bound values have already been overwritten.
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialogBase::OnCancel() { EndDialog(IDCANCEL); }

bool CDialogBase::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

void CDialogBase::EndDialog(INT_PTR result) { ::EndDialog(m_hWnd, result); }

INT_PTR CALLBACK CDialogBase::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialogBase*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->m_hWnd = window;
    }
    auto* dialog = reinterpret_cast<CDialogBase*>(GetWindowLongPtrW(window, DWLP_USER));
    // Some messages, WM_SETFONT for one, arrive before WM_INITDIALOG, while DWLP_USER is still
    // zero; they get the default handling.
    if (!dialog) return FALSE;
    // No exception may unwind through the window system's frames; one that gets this far
    // is a fault, reported before the dialog goes on with the default handling.
    try {
        return dialog->HandleMessage(message, wParam, lParam);
    } catch (const std::exception& error) {
        ReportDialogFault(window, message, wParam, lParam, error.what());
    } catch (...) {
        ReportDialogFault(window, message, wParam, lParam, nullptr);
    }
    return FALSE;
}

INT_PTR CDialogBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        EnumChildWindows(m_hWnd, AdjustMultiLineEdit, 0);
        KeepEditsInCp1252(m_hWnd);
        MakeDefaultButtonFollowFocus(m_hWnd);
        return OnInitDialog();
    }
    if (message == WM_NCDESTROY) {
        // This is the window's last message; OnMessage does not see it, and the object keeps no
        // stale handle.
        m_hWnd = nullptr;
        return FALSE;
    }

    LRESULT result = 0;
    if (OnMessage(message, wParam, lParam, result)) {
        if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
        // The dialog manager takes the result from here when the procedure returns TRUE. A
        // WM_CTLCOLORSTATIC brush, by contrast, is returned as it is above.
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }

    // BN_CLICKED is zero, so the command the dialog manager sends for Escape passes this test even
    // without a Cancel button.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace quorvel::ui
