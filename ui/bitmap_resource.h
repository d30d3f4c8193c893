#pragma once

#include <windows.h>

namespace quorvel::ui {

// A bitmap loaded from the program's resources and owned by this object: it is deleted
// when the object is destroyed.
class CBitmapResource {
public:
    CBitmapResource() = default;
    ~CBitmapResource() {
        if (m_hBitmap) DeleteObject(m_hBitmap);
    }
    CBitmapResource(const CBitmapResource&) = delete;
    CBitmapResource& operator=(const CBitmapResource&) = delete;

    void Load(UINT id) {
        if (m_hBitmap) DeleteObject(m_hBitmap);
        m_hBitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    }
    HBITMAP Handle() const { return m_hBitmap; }

private:
    HBITMAP m_hBitmap = nullptr;
};

}  // namespace quorvel::ui
