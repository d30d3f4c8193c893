/*
 * Plays the operator by putting key and mouse events into the system's input queue, and fills the
 * clipboard for a paste. The helpers build single events, and the public functions send each key
 * stroke, chord or click as one batch. Keys go to whatever window has the focus, so the caller
 * brings the right window to the foreground first.
 */
#include "tests/wine/driver/operator_input.h"

#include <vector>

#include "tests/wine/driver/polling.h"

namespace quorvel {

namespace {

// A key is given either by its virtual code or, with KEYEVENTF_UNICODE, as a UTF-16 unit in the
// scan code with virtual code 0.
INPUT KeyInput(WORD virtualKey, WORD scanCode, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = scanCode;
    input.ki.dwFlags = flags;
    return input;
}

INPUT MouseInput(POINT screen, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // Absolute positions run from 0 to 65535 across the primary screen: at a width of 1024, pixel
    // 0 gives 0 and pixel 1023 gives 65535.
    input.mi.dx = MulDiv(screen.x, 65535, width - 1);
    input.mi.dy = MulDiv(screen.y, 65535, height - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    return input;
}

// One call keeps the events together, with no other input in between.
void Send(std::vector<INPUT> inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace

// The foreground changes at once, but the window's own thread takes the activation later,
// on a busy machine much later; keys sent before it go to the window active there before.
bool BringToForeground(HWND window) {
    return WaitUntil([&] {
        if (GetForegroundWindow() != window) {
            SetForegroundWindow(window);
            return false;
        }
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
               info.hwndActive == window;
    });
}

void TypeText(const std::wstring& text) {
    // A character outside the 16-bit range goes out as its two surrogates, one after the other.
    for (const wchar_t c : text) {
        Send({KeyInput(0, c, KEYEVENTF_UNICODE),
              KeyInput(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP)});
    }
}

void PressKey(WORD virtualKey) {
    Send({KeyInput(virtualKey, 0, 0), KeyInput(virtualKey, 0, KEYEVENTF_KEYUP)});
}

void PressChord(WORD modifier, WORD virtualKey) {
    // The modifier goes down first and up last, so that the key is pressed and released while it
    // is held.
    Send({KeyInput(modifier, 0, 0), KeyInput(virtualKey, 0, 0),
          KeyInput(virtualKey, 0, KEYEVENTF_KEYUP), KeyInput(modifier, 0, KEYEVENTF_KEYUP)});
}

void MoveMouseTo(POINT screen) { Send({MouseInput(screen, MOUSEEVENTF_MOVE)}); }

// Every event carries the position: Wine sometimes loses a lone move, and the button
// would then go down wherever the pointer was before.
void ClickAt(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    WaitUntil(
        [&] {
            POINT now;
            return GetCursorPos(&now) && now.x == screen.x && now.y == screen.y;
        },
        std::chrono::milliseconds(2000));
    Send({MouseInput(screen, MOUSEEVENTF_MOVE),
          MouseInput(screen, MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN),
          MouseInput(screen, MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP)});
}

void DoubleClickAt(POINT screen) {
    ClickAt(screen);
    ClickAt(screen);
}

void ClickWindow(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    // The click lands in the middle: edges at 100 and 180 give 140.
    ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

bool SetClipboardText(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    // CF_UNICODETEXT ends with a null character, which needs room too: "abc" takes 4 units, 8
    // bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory) {
        memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        // Once set, the memory belongs to the system and must not be freed here.
        SetClipboardData(CF_UNICODETEXT, memory);
    }
    CloseClipboard();
    return memory != nullptr;
}

}  // namespace quorvel
