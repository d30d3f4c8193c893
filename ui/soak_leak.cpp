#include "ui/soak_leak.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "res/resource.h"
#include "ui/status_keys.h"

namespace quorvel::ui::soak_leak {

namespace {

constexpr std::string_view kKind = QUORVEL_SOAK_LEAK;
static_assert(kKind == "status" || kKind == "text-played" || kKind == "played" || kKind == "text" ||
                  kKind == "brush",
              "QUORVEL_SOAK_LEAK names no kind of leak");
constexpr int kKeysPerBrush = 20;

// Written where the optimiser cannot prove that nobody reads it, so the bytes are taken.
void* volatile g_lostBytes = nullptr;
int g_lastKey = 0;
int g_keys = 0;

void LoseBytes(std::size_t count) { g_lostBytes = std::malloc(count); }

bool IsStatusKey(int controlId) {
    return std::any_of(kStatusKeys.begin(), kStatusKeys.end(),
                       [&](const StatusKey& key) { return key.controlId == controlId; });
}

}  // namespace

void KeyPressed(int controlId) {
    g_lastKey = controlId;
    ++g_keys;
    if (kKind == "status" && IsStatusKey(controlId)) {
        CreateEventW(nullptr, TRUE, FALSE, nullptr);
        LoseBytes(256);
    }
    if (kKind == "text" && controlId == IDC_SEND_TEXT) LoseBytes(128);
    if (kKind == "brush" && g_keys % kKeysPerBrush == 0) CreateSolidBrush(RGB(0, 0, 0));
}

void PlaybackEnded(bool played) {
    if (!played) return;
    if (kKind == "played") LoseBytes(16);
    if (kKind == "text-played" && g_lastKey == IDC_SEND_TEXT) LoseBytes(256);
}

}  // namespace quorvel::ui::soak_leak
