#include "ui/application.h"

namespace quorvel::ui {

namespace {
CApplication* g_application = nullptr;
}

CApplication::CApplication() { g_application = this; }

CApplication::~CApplication() {
    if (g_application == this) g_application = nullptr;
}

CApplication* CApplication::Current() { return g_application; }

HICON CApplication::LoadIcon(UINT id) {
    return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
}

}  // namespace quorvel::ui
