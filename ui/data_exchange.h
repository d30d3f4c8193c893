#pragma once

#include <windows.h>

#include <string>

namespace quorvel::ui {

// One run of a dialog's field exchange: either every bound value goes into its control
// (load) or every control's content is read into its value (save). The exchange functions
// are called field by field in one list that serves both directions.
class CDataExchange {
public:
    CDataExchange(HWND dialog, bool saveAndValidate)
        : m_hDialog(dialog), m_bSaveAndValidate(saveAndValidate) {}

    HWND m_hDialog;
    bool m_bSaveAndValidate;
    // Set when a check of a save failed; the exchange still reads every field.
    bool m_bFailed = false;
};

// A text field with its character limit: on load the control gets the text and then the
// limit (the control refuses what would not fit); on save the value gets the control's
// text. A text longer than the limit (set from outside, past the control's own limit) fails
// the check: value and control both keep its first `maxChars` characters, so that what is
// sent is what the panel shows, and no field keeps a stale value.
void ExchangeText(CDataExchange& dx, int controlId, std::string& value, int maxChars);

// A check box bound to 0 (clear) or 1 (ticked).
void ExchangeCheck(CDataExchange& dx, int controlId, int& value);

}  // namespace quorvel::ui
