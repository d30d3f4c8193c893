#pragma once

#include <windows.h>

#include <string>

namespace quorvel::ui {

// The panel keeps its texts in code page 1252, one byte per character, whatever the
// system's ANSI code page; the controls hold UTF-16. These convert at the boundary.
std::wstring WidenCp1252(const std::string& text);
// Characters that code page 1252 cannot represent become '?'.
std::string NarrowToCp1252(const std::wstring& text);

std::string GetWindowTextCp1252(HWND window);
void SetWindowTextCp1252(HWND window, const std::string& text);

}  // namespace quorvel::ui
