#pragma once

#include <windows.h>

#include <string>

namespace quorvel {

// quorvel-cli.exe decode --device, running beside the test with its standard output and
// error in files, in a console of its own so that a Ctrl+C there reaches it alone.
class DeviceDecode {
public:
    DeviceDecode(const std::string& outputFile, const std::string& errorFile);
    ~DeviceDecode();
    DeviceDecode(const DeviceDecode&) = delete;
    DeviceDecode& operator=(const DeviceDecode&) = delete;

    bool Started() const { return m_process.hProcess != nullptr; }
    bool Running() const;
    // Ctrl+C, as its console delivers it.
    bool Interrupt() const;
    // Waits for the end; false when the program did not end in time (it is then killed).
    bool WaitForExit(DWORD& exitCode, DWORD milliseconds);

private:
    PROCESS_INFORMATION m_process{};
};

}  // namespace quorvel
