#pragma once

#include <windows.h>

namespace quorvel::ui {

// Makes the dialog's default button follow the keyboard focus: a push button that has the
// focus is the default button, whichever way the focus came (a click, Tab, the arrow keys,
// a program), so Enter presses it; once the focus leaves the push buttons, the template's
// default button (if it has one) is the default again, and Enter in a field or on a check
// box is the dialog's accept key. Call once the controls exist.
void MakeDefaultButtonFollowFocus(HWND dialog);

}  // namespace quorvel::ui
