#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "tools/soak/probe_figures.h"

namespace quorvel {

// The soak's counters (soak_probe.cpp) loaded into another process: the figures are taken
// by a thread started there, which leaves them in the probe's memory for us to read.
class RemoteProbe {
public:
    explicit RemoteProbe(DWORD processId);
    ~RemoteProbe();
    RemoteProbe(const RemoteProbe&) = delete;
    RemoteProbe& operator=(const RemoteProbe&) = delete;

    bool Loaded() const { return m_remoteBase != 0; }

    // The process's figures now; nothing when the probe could not run.
    std::optional<ProbeFigures> Count() const;

private:
    // The address in the process of the probe's export `name`.
    std::uintptr_t Remote(const char* name) const;
    std::optional<DWORD> RunThread(std::uintptr_t start, void* parameter) const;

    HANDLE m_process = nullptr;
    HMODULE m_local = nullptr;
    DWORD m_remoteBase = 0;
};

}  // namespace quorvel
