#include "ui/window_text.h"

namespace quorvel::ui {

namespace {
constexpr UINT kPanelCodePage = 1252;
}

std::wstring WidenCp1252(const std::string& text) {
    // The conversion call rejects a zero length, so empty text returns early.
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(kPanelCodePage, 0, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    // An explicit source length means no terminator is counted: "A1" gives length 2.
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(kPanelCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::string NarrowToCp1252(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = WideCharToMultiByte(kPanelCodePage, 0, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0, "?", nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(kPanelCodePage, 0, text.data(), static_cast<int>(text.size()),
                        narrow.data(), length, "?", nullptr);
    return narrow;
}

std::string GetWindowTextCp1252(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    // One extra element holds the terminator that GetWindowTextW writes.
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, wide.data(), length + 1);
    // The reported length can exceed the real text, so the string is cut to what was copied,
    // dropping the terminator too.
    wide.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return NarrowToCp1252(wide);
}

void SetWindowTextCp1252(HWND window, const std::string& text) {
    SetWindowTextW(window, WidenCp1252(text).c_str());
}

}  // namespace quorvel::ui
