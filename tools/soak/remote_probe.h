#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace quorvel {

// The soak's counters (soak_probe.cpp) loaded into another process: each figure is taken
// by a thread started there, whose exit code is the figure.
class RemoteProbe {
public:
    explicit RemoteProbe(DWORD processId);
    ~RemoteProbe();
    RemoteProbe(const RemoteProbe&) = delete;
    RemoteProbe& operator=(const RemoteProbe&) = delete;

    bool Loaded() const { return m_remoteBase != 0; }

    // Runs the probe's exported `function` in the process; nothing when it could not run.
    std::optional<DWORD> Run(const char* function) const;

private:
    std::optional<DWORD> RunThread(std::uintptr_t start, void* parameter) const;

    HANDLE m_process = nullptr;
    HMODULE m_local = nullptr;
    DWORD m_remoteBase = 0;
};

}  // namespace quorvel
