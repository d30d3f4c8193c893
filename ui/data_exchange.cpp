#include "ui/data_exchange.h"

#include "ui/window_text.h"

namespace quorvel::ui {

void ExchangeText(CDataExchange& dx, int controlId, std::string& value, int maxChars) {
    HWND control = GetDlgItem(dx.m_hDialog, controlId);
    if (!dx.m_bSaveAndValidate) {
        SetWindowTextCp1252(control, value);
        SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
        return;
    }
    std::string text = GetWindowTextCp1252(control);
    // With maxChars 4, "abcdef" is cut to "abcd", marks the exchange failed and still reaches
    // value below.
    if (text.size() > static_cast<std::size_t>(maxChars)) {
        dx.m_bFailed = true;
        text.resize(static_cast<std::size_t>(maxChars));
        SetWindowTextCp1252(control, text);
    }
    value = std::move(text);
}

void ExchangeCheck(CDataExchange& dx, int controlId, int& value) {
    HWND control = GetDlgItem(dx.m_hDialog, controlId);
    if (!dx.m_bSaveAndValidate) {
        SendMessageW(control, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
        return;
    }
    // An indeterminate box reads as 0 too.
    value = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

}  // namespace quorvel::ui
