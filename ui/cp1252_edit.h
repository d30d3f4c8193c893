#pragma once

#include <windows.h>

namespace quorvel::ui {

// The panel reads its fields in code page 1252 (window_text.h), so a character outside it
// would be shown but sent as something else. This makes the dialog's edit controls convert
// such characters as they arrive, typed or pasted, the same way as the reading does, so
// that each field shows exactly what is sent. Call once the controls exist.
void KeepEditsInCp1252(HWND dialog);

}  // namespace quorvel::ui
