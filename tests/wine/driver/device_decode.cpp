/*
 * Starts the command-line program as a child process whose output and error go to two files, and
 * ends it again. The constructor launches it and stores the process handles, and an empty process
 * handle afterwards means that the launch failed. The other methods work on that one handle, so
 * the program must have started before an interrupt or a wait. A wait that runs out kills the
 * program, and the destructor kills one that is still running.
 */
#include "tests/wine/driver/device_decode.h"

#include "tests/wine/driver/test_paths.h"
#include "tests/wine/driver/wine_paths.h"

namespace quorvel {

namespace {

HANDLE InheritableFile(const std::string& path) {
    // The TRUE makes the handle inheritable; without it the child could not write through it.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(WindowsPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

DeviceDecode::DeviceDecode(const std::string& outputFile, const std::string& errorFile) {
    const HANDLE output = InheritableFile(outputFile);
    const HANDLE error = InheritableFile(errorFile);
    std::wstring commandLine = L"\"" + WindowsPath(kCliExe) + L"\" decode --device";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = error;
    // CreateProcessW may write into the command line, so it gets the string's own buffer.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE,
                        nullptr, nullptr, &startup, &m_process)) {
        m_process = PROCESS_INFORMATION{};
    }
    // The child holds inherited copies, so closing these does not cut off its output.
    CloseHandle(output);
    CloseHandle(error);
}

DeviceDecode::~DeviceDecode() {
    if (!Started()) return;
    if (Running()) TerminateProcess(m_process.hProcess, 1);
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

bool DeviceDecode::Running() const {
    // A wait of 0 ms only polls: a timeout means that the process has not ended.
    return Started() && WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT;
}

// A console's Ctrl+C reaches every process attached to it: this one joins the program's
// console for the moment, ignoring the event itself.
bool DeviceDecode::Interrupt() const {
    // A process can be attached to one console at a time, so it leaves its own first.
    FreeConsole();
    if (!AttachConsole(m_process.dwProcessId)) return false;
    SetConsoleCtrlHandler(nullptr, TRUE);
    const bool sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
    FreeConsole();
    return sent;
}

bool DeviceDecode::WaitForExit(DWORD& exitCode, DWORD milliseconds) {
    if (WaitForSingleObject(m_process.hProcess, milliseconds) != WAIT_OBJECT_0) {
        TerminateProcess(m_process.hProcess, 1);
        return false;
    }
    return GetExitCodeProcess(m_process.hProcess, &exitCode) != FALSE;
}

}  // namespace quorvel
