#pragma once

#include <windows.h>

#include <string>

namespace quorvel {

// What is on the screen, read back through the desktop's device context.
COLORREF ScreenPixel(POINT screen);

// The two lamps of the busy lamp picture, judged by the pixel at each lamp's centre.
enum class LampState { kIdle, kBusy, kOther };
LampState ReadLamp(HWND lampControl);
const char* LampName(LampState state);
// The screen shows a window's new picture some time after the window has drawn it, later
// still on a busy machine: waits until the lamp shows the state, false at the deadline.
bool WaitForLamp(HWND lampControl, LampState expected);

// Waits until the rectangle of the screen has stayed the same for a moment: a window that has
// just appeared or changed is put on the screen piece by piece, later on a busy machine.
void WaitForSteadyScreen(const RECT& area);

// A PNG of the screen (or of the rectangle) under the build's screenshot directory; returns
// its path once written, or an empty string.
std::string TakeScreenshot(const std::string& name, const RECT* area = nullptr);

}  // namespace quorvel
