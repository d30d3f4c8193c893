#include <windows.h>

#include <algorithm>
#include <string>

#include "sound/byte_input.h"
#include "sound/source_stop.h"

namespace quorvel::sound {

namespace {

std::wstring Wide(const std::string& utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

std::string SystemMessage(DWORD code) {
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof text, nullptr);
    std::string message(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code) : message;
}

class HandleInput final : public ByteInput {
public:
    HandleInput(HANDLE handle, bool owned)
        : m_handle(handle), m_owned(owned), m_pipe(GetFileType(handle) == FILE_TYPE_PIPE) {}
    ~HandleInput() override {
        if (m_owned) CloseHandle(m_handle);
    }
    HandleInput(const HandleInput&) = delete;
    HandleInput& operator=(const HandleInput&) = delete;

    // A pipe is looked into before it is read, so that a stop or the deadline ends the wait
    // for the writer; a file or a console is read directly.
    using ByteInput::Read;
    std::size_t Read(std::span<std::uint8_t> bytes, const ReadDeadline& deadline) override {
        if (bytes.empty() || !m_error.empty()) return 0;
        DWORD toRead = static_cast<DWORD>(bytes.size() < 65536 ? bytes.size() : 65536);
        while (m_pipe) {
            if (SourceStopRequested()) return 0;
            DWORD available = 0;
            if (!PeekNamedPipe(m_handle, nullptr, 0, nullptr, &available, nullptr)) {
                return EndOrFail(GetLastError());
            }
            if (available > 0) {
                if (available < toRead) toRead = available;
                break;
            }
            if (deadline.Passed()) return 0;
            Sleep(static_cast<DWORD>(
                std::min(kStopPollMilliseconds / 4, deadline.PollMilliseconds())));
        }
        if (SourceStopRequested()) return 0;
        DWORD got = 0;
        if (!ReadFile(m_handle, bytes.data(), toRead, &got, nullptr))
            return EndOrFail(GetLastError());
        return got;
    }

    std::string Error() const override { return m_error; }

private:
    // The writer of a pipe closing its end is the end of the input; a console read that
    // Ctrl+C cut short is the stop.
    std::size_t EndOrFail(DWORD code) {
        if (code != ERROR_BROKEN_PIPE && code != ERROR_HANDLE_EOF && !SourceStopRequested()) {
            m_error = "cannot read: " + SystemMessage(code);
        }
        return 0;
    }

    HANDLE m_handle;
    bool m_owned;
    bool m_pipe;
    std::string m_error;
};

}  // namespace

Result<std::unique_ptr<ByteInput>> OpenFileInput(const std::string& path) {
    const std::wstring widePath = Wide(path);
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Error{"is a directory"};
    const HANDLE handle = CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Error{"cannot open the file: " + SystemMessage(GetLastError())};
    return std::unique_ptr<ByteInput>(std::make_unique<HandleInput>(handle, true));
}

std::unique_ptr<ByteInput> OpenStandardInput() {
    return std::make_unique<HandleInput>(GetStdHandle(STD_INPUT_HANDLE), false);
}

}  // namespace quorvel::sound
