#pragma once

#include "res/resource.h"
#include "ui/dialog_base.h"

namespace quorvel::ui {

// The about box: its template and the default behaviour of a modal dialog (OK, Enter,
// Escape and the close box end it). Without a parent it is owned by the panel.
class CAboutDlg final : public CDialogBase {
public:
    CAboutDlg() : CDialogBase(IDD_ABOUTBOX) {}
};

}  // namespace quorvel::ui
