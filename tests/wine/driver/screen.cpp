/*
 * Reads the screen through the desktop's device context: two pixels decide the lamp's state, whole
 * rectangles show whether the picture still changes. The waiting functions repeat these reads
 * until they fit or time runs out. A screenshot of an area first waits for a steady picture, then
 * has the Unix helper write the PNG.
 */
#include "tests/wine/driver/screen.h"

#include <filesystem>
#include <vector>

#include "tests/wine/driver/polling.h"
#include "tests/wine/driver/test_paths.h"
#include "tests/wine/driver/unix_helper.h"

namespace quorvel {

COLORREF ScreenPixel(POINT screen) {
    HDC dc = GetDC(nullptr);
    const COLORREF colour = GetPixel(dc, screen.x, screen.y);
    ReleaseDC(nullptr, dc);
    return colour;
}

namespace {

// The other channel must stay under 160, so white (255, 255) counts as neither lamp lit.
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
    // Both lit, both dark or other colours in between: a waiting caller reads again.
    return LampState::kOther;
}

bool WaitForLamp(HWND lampControl, LampState expected) {
    return WaitUntil([&] { return ReadLamp(lampControl) == expected; });
}

const char* LampName(LampState state) {
    switch (state) {
        case LampState::kIdle: return "idle (red lit)";
        case LampState::kBusy: return "busy (green lit)";
        default: return "neither";
    }
}

namespace {

std::vector<COLORREF> CapturePixels(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    std::vector<COLORREF> pixels(
        static_cast<std::size_t>(width > 0 && height > 0 ? width * height : 0));
    // An empty or inverted rectangle has no pixels, so two reads of it are equal.
    if (pixels.empty()) return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first; rows of 32-bit pixels have no padding, so one
    // memcpy takes them all.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        // GDI may batch the copy; it must be done before the bits are read directly.
        GdiFlush();
        memcpy(pixels.data(), bits, pixels.size() * sizeof(COLORREF));
        // The bitmap has to leave the device context before it can be deleted.
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

}  // namespace

void WaitForSteadyScreen(const RECT& area) {
    constexpr int kSteadyReads = 4;  // 150 ms without a change
    std::vector<COLORREF> last = CapturePixels(area);
    int steady = 0;
    // The result is dropped: after five seconds the caller goes on even if the picture still
    // changes.
    WaitUntil(
        [&] {
            Sleep(40);
            std::vector<COLORREF> now = CapturePixels(area);
            // A single changed pixel starts the count again from 0.
            steady = now == last ? steady + 1 : 0;
            last = std::move(now);
            return steady >= kSteadyReads;
        },
        std::chrono::milliseconds(5000));
}

std::string TakeScreenshot(const std::string& name, const RECT* area) {
    if (area) WaitForSteadyScreen(*area);
    std::filesystem::create_directories(kScreenshotDir);
    const std::string path = std::string(kScreenshotDir) + "/" + name + ".png";
    std::string geometry;
    if (area) {
        // Left 10, top 20, right 110, bottom 70 give 100x50+10+20.
        geometry = std::to_string(area->right - area->left) + "x" +
                   std::to_string(area->bottom - area->top) + "+" + std::to_string(area->left) +
                   "+" + std::to_string(area->top);
    }
    return RunUnixHelper({"screenshot", path, geometry}, path) ? path : std::string();
}

}  // namespace quorvel
