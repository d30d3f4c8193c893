#include "screen.h"

#include <filesystem>

#include "test_paths.h"
#include "unix_helper.h"

COLORREF ScreenPixel(POINT screen) {
    HDC dc = GetDC(nullptr);
    const COLORREF colour = GetPixel(dc, screen.x, screen.y);
    ReleaseDC(nullptr, dc);
    return colour;
}

namespace {

bool IsLit(COLORREF colour, bool red) {
    const int r = GetRValue(colour), g = GetGValue(colour);
    return red ? (r > 200 && g < 160) : (g > 200 && r < 160);
}

bool IsDark(COLORREF colour) { return GetRValue(colour) < 130 && GetGValue(colour) < 130; }

}  // namespace

LampState ReadLamp(HWND lampControl) {
    RECT rect;
    GetWindowRect(lampControl, &rect);
    // The picture is 14 x 28 pixels: the red lamp centred at (7, 7), the green at (7, 21);
    // a lit lamp has its bright spot up and to the left, so look just below the centre.
    const COLORREF red = ScreenPixel({rect.left + 7, rect.top + 9});
    const COLORREF green = ScreenPixel({rect.left + 7, rect.top + 23});
    if (IsLit(red, true) && IsDark(green)) return LampState::kIdle;
    if (IsDark(red) && IsLit(green, false)) return LampState::kBusy;
    return LampState::kOther;
}

const char* LampName(LampState state) {
    switch (state) {
        case LampState::kIdle: return "idle (red lit)";
        case LampState::kBusy: return "busy (green lit)";
        default: return "neither";
    }
}

std::string TakeScreenshot(const std::string& name, const RECT* area) {
    std::filesystem::create_directories(kScreenshotDir);
    const std::string path = std::string(kScreenshotDir) + "/" + name + ".png";
    std::string geometry;
    if (area) {
        geometry = std::to_string(area->right - area->left) + "x" +
                   std::to_string(area->bottom - area->top) + "+" + std::to_string(area->left) +
                   "+" + std::to_string(area->top);
    }
    return RunUnixHelper({"screenshot", path, geometry}, path) ? path : std::string();
}
