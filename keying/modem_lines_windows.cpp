#include <windows.h>

#include <cstdio>

#include "keying/serial_key.h"

namespace quorvel {

namespace {

std::string LastErrorText() {
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   GetLastError(), 0, text, sizeof text, nullptr);
    std::string reason = text;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return reason;
}

DWORD Function(ModemLines::Line line, bool on) {
    if (line == ModemLines::Line::kRts) return on ? SETRTS : CLRRTS;
    return on ? SETDTR : CLRDTR;
}

class WindowsModemLines final : public ModemLines {
public:
    explicit WindowsModemLines(HANDLE port) : m_port(port) {}
    ~WindowsModemLines() override { CloseHandle(m_port); }

    Result<void> Set(Line line, bool on) override {
        if (!EscapeCommFunction(m_port, Function(line, on))) return Error{LastErrorText()};
        return {};
    }

    void SetInHaste(Line line, bool on) noexcept override {
        EscapeCommFunction(m_port, Function(line, on));
    }

private:
    HANDLE m_port;
};

}  // namespace

Result<std::unique_ptr<ModemLines>> OpenModemLines(const std::string& port) {
    // COM10 and up are reached only through the device namespace; it serves COM1 to COM9 too.
    const std::string path = "\\\\.\\" + port;
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Error{LastErrorText()};
    return std::unique_ptr<ModemLines>(std::make_unique<WindowsModemLines>(handle));
}

}  // namespace quorvel
