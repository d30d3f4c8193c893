#include "ui/cp1252_edit.h"

#include <commctrl.h>

#include <new>
#include <string>

#include "ui/window_text.h"

namespace quorvel::ui {

namespace {

constexpr UINT_PTR kSubclassId = 0;

std::wstring AsRead(const std::wstring& text) { return WidenCp1252(NarrowToCp1252(text)); }

std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = characters;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// A paste whose text code page 1252 carries as it is stays the edit control's own paste;
// any other goes in converted, through the same insertion, which keeps the field's limit
// and its notice of a text cut short.
bool PasteConverted(HWND edit) {
    const std::wstring pasted = ClipboardText(edit);
    const std::wstring converted = AsRead(pasted);
    if (converted == pasted) return false;
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(converted.c_str()));
    return true;
}

LRESULT CALLBACK ConvertArrivals(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) {
    switch (message) {
        case WM_CHAR: {
            const wchar_t typed = static_cast<wchar_t>(wParam);
            // One character in, one character out: the conversion never allocates here.
            const std::wstring converted = AsRead(std::wstring(1, typed));
            if (converted.size() == 1) wParam = converted[0];
            break;
        }
        case WM_PASTE:
            try {
                if (PasteConverted(edit)) return 0;
            } catch (const std::bad_alloc&) {
                return 0;  // no memory for the text: nothing is pasted
            }
            break;
        case WM_NCDESTROY: RemoveWindowSubclass(edit, ConvertArrivals, kSubclassId); break;
        default: break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

BOOL CALLBACK WatchEdit(HWND control, LPARAM dialog) {
    wchar_t className[16] = {};
    GetClassNameW(control, className, 16);
    if (GetParent(control) == reinterpret_cast<HWND>(dialog) &&
        lstrcmpiW(className, L"Edit") == 0) {
        SetWindowSubclass(control, ConvertArrivals, kSubclassId, 0);
    }
    return TRUE;
}

}  // namespace

void KeepEditsInCp1252(HWND dialog) {
    EnumChildWindows(dialog, WatchEdit, reinterpret_cast<LPARAM>(dialog));
}

}  // namespace quorvel::ui
