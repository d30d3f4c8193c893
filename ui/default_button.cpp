#include "ui/default_button.h"

#include <commctrl.h>

namespace quorvel::ui {

namespace {

constexpr UINT_PTR kSubclassId = 0;

bool IsPushButton(HWND control) {
    wchar_t className[16] = {};
    GetClassNameW(control, className, 16);
    if (lstrcmpiW(className, L"Button") != 0) return false;
    const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

void SetDefaultLook(HWND button, bool isDefault) {
    const LONG style = GetWindowLongW(button, GWL_STYLE);
    const LONG wanted = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if ((style & BS_TYPEMASK) == wanted) return;
    const LONG buttonStyle = (style & 0xFFFF & ~BS_TYPEMASK) | wanted;
    SendMessageW(button, BM_SETSTYLE, static_cast<WPARAM>(buttonStyle), TRUE);
}

LRESULT CALLBACK FollowFocus(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR);

struct DefaultChoice {
    HWND focused;  // the push button that has the focus, or none
};

// The focused push button is the default; without one, the template's default is.
BOOL CALLBACK ApplyDefault(HWND control, LPARAM parameter) {
    DWORD_PTR templateDefault = 0;
    if (!GetWindowSubclass(control, FollowFocus, kSubclassId, &templateDefault)) return TRUE;
    const HWND focused = reinterpret_cast<const DefaultChoice*>(parameter)->focused;
    SetDefaultLook(control, focused ? control == focused : templateDefault != 0);
    return TRUE;
}

bool IsWatched(HWND window) {
    DWORD_PTR ignored = 0;
    return window && GetWindowSubclass(window, FollowFocus, kSubclassId, &ignored);
}

void ChooseDefault(HWND dialog, HWND focused) {
    DefaultChoice choice{focused};
    EnumChildWindows(dialog, ApplyDefault, reinterpret_cast<LPARAM>(&choice));
}

// A push button hears of every focus change it takes part in. When the focus goes on to
// another push button, that one's gain settles the default, so the loss changes nothing.
LRESULT CALLBACK FollowFocus(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR) {
    switch (message) {
        case WM_SETFOCUS: ChooseDefault(GetParent(button), button); break;
        case WM_KILLFOCUS:
            if (!IsWatched(reinterpret_cast<HWND>(wParam)))
                ChooseDefault(GetParent(button), nullptr);
            break;
        case WM_NCDESTROY: RemoveWindowSubclass(button, FollowFocus, kSubclassId); break;
        default: break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

BOOL CALLBACK WatchPushButton(HWND control, LPARAM dialog) {
    if (GetParent(control) != reinterpret_cast<HWND>(dialog) || !IsPushButton(control)) return TRUE;
    const bool templateDefault =
        (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    SetWindowSubclass(control, FollowFocus, kSubclassId, templateDefault ? 1 : 0);
    return TRUE;
}

}  // namespace

void MakeDefaultButtonFollowFocus(HWND dialog) {
    EnumChildWindows(dialog, WatchPushButton, reinterpret_cast<LPARAM>(dialog));
}

}  // namespace quorvel::ui
