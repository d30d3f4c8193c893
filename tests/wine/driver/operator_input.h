#pragma once

#include <windows.h>

#include <string>

namespace quorvel {

// Keyboard and mouse as the operator uses them, through the system's input queue; they
// reach the foreground window.
bool BringToForeground(HWND window);
void TypeText(const std::wstring& text);
void PressKey(WORD virtualKey);
void PressChord(WORD modifier, WORD virtualKey);
void ClickAt(POINT screen);
void DoubleClickAt(POINT screen);
void ClickWindow(HWND window);
void MoveMouseTo(POINT screen);
// Puts the text on the clipboard, for a paste with Ctrl+V.
bool SetClipboardText(const std::wstring& text);

}  // namespace quorvel
