#pragma once

#include <windows.h>

#include "ui/data_exchange.h"

namespace quorvel::ui {

// A dialog run modally from a template. The one dialog procedure finds the object, routes
// each message to OnMessage (the derived dialog's routing table), and leaves the rest to
// the dialog manager, apart from the accept (IDOK) and cancel (IDCANCEL) commands, which
// go to OnOK and OnCancel.
class CDialogBase {
public:
    explicit CDialogBase(UINT templateId, HWND parent = nullptr);
    virtual ~CDialogBase() = default;
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    // Creates the window from the template, runs it until it ends and returns the value it
    // ended with (-1 when it could not be created). A dialog without a parent is owned by
    // the application's main window, unless it is that window itself.
    INT_PTR DoModal();

    // Runs the field exchange once: FALSE puts the values into the controls, TRUE reads the
    // controls into the values. Returns FALSE when a check of the save failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    HWND GetSafeHwnd() const { return m_hWnd; }
    HWND GetDlgItem(int controlId) const { return ::GetDlgItem(m_hWnd, controlId); }

protected:
    // Runs the load exchange; TRUE lets the dialog manager give the focus to the first
    // tab stop.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange& dx);
    // Accept: save exchange, and the dialog ends with IDOK if it succeeded.
    virtual void OnOK();
    // Cancel: the dialog ends with IDCANCEL, without exchange.
    virtual void OnCancel();
    // The routing table: handles the message and sets its result, or returns false.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    void EndDialog(INT_PTR result);

    HWND m_hWnd = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_templateId;
    HWND m_hParent;
};

}  // namespace quorvel::ui
