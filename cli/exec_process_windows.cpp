/*
 * Starts a program on Windows with its input, output and environment set up by the caller, then
 * watches it by polling. ExecProcess::Start resolves the program to a full path, makes two pipes,
 * passes the program's ends to CreateProcessW and writes the input before it returns. The
 * WindowsProcess it returns owns the process handle and the read end of the output pipe. Callers
 * use UTF-8 and the system UTF-16, so text is converted on its way in and out, and a failed start
 * closes the handles opened so far.
 */
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "cli/exec_process.h"

namespace quorvel::cli {

namespace {

// Converts in two passes: the first call only returns the length, the second fills the buffer.
// Empty text is answered beforehand because MultiByteToWideChar rejects a length of 0.
std::wstring Widened(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

// The system allocates the text, so it is released with LocalFree. The trailing line break and
// full stop are cut so that the text fits inside a report line; a code without a text gives its
// number, as in "error 9999".
std::string SystemMessage(DWORD code) {
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (text) {
        const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        // With a source length of -1 the count includes the ending zero, which the string's size
        // must not: a count of 6 gives 5 bytes.
        message.resize(static_cast<std::size_t>(std::max(length, 1) - 1));
        WideCharToMultiByte(CP_UTF8, 0, text, -1, message.data(), length, nullptr, nullptr);
        LocalFree(text);
    }
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

// Ignores case, as Windows does in variable names, so Quorvel_Family is caught too. The loop stops
// at the first difference, the ending zero included, and so never reads beyond a short variable.
bool StartsWithQuorvel(const wchar_t* variable) {
    static constexpr wchar_t kPrefix[] = L"QUORVEL_";
    for (std::size_t i = 0; kPrefix[i]; ++i)
        if (std::towupper(variable[i]) != kPrefix[i]) return false;
    return true;
}

// The decoder's environment less its QUORVEL_* variables, then `environment`, as the block
// CreateProcessW takes: each variable ended by a zero, the block by one more.
std::wstring EnvironmentBlock(const std::vector<std::string>& environment) {
    std::wstring block;
    if (wchar_t* own = GetEnvironmentStringsW()) {
        for (const wchar_t* variable = own; *variable; variable += wcslen(variable) + 1)
            if (!StartsWithQuorvel(variable)) block.append(variable).push_back(L'\0');
        FreeEnvironmentStringsW(own);
    }
    for (const std::string& variable : environment)
        block.append(Widened(variable)).push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

// Only the text is lowered, so the ending must be given in lower case: ALARM.BAT matches ".bat".
bool EndsWith(const std::wstring& text, const wchar_t* ending) {
    const std::size_t length = wcslen(ending);
    if (text.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::towlower(text[text.size() - length + i]) != ending[i]) return false;
    return true;
}

class WindowsProcess final : public ExecProcess {
public:
    WindowsProcess(HANDLE process, HANDLE output) : m_process(process), m_output(output) {}
    ~WindowsProcess() override {
        CloseHandle(m_output);
        CloseHandle(m_process);
    }

    // Asks the pipe how much is waiting before each read, because ReadFile on an empty pipe would
    // block the caller. Bytes beyond the limit are read and dropped, so that the program does not
    // stall on a full pipe: with a limit of 4096 and 4000 bytes held, a read of 1024 adds 96.
    void ReadOutput(std::string& text, std::size_t limit) override {
        char buffer[1024];
        DWORD waiting = 0;
        while (PeekNamedPipe(m_output, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
            DWORD count = 0;
            if (!ReadFile(m_output, buffer, std::min<DWORD>(waiting, sizeof buffer), &count,
                          nullptr) ||
                count == 0)
                return;
            const std::size_t room = limit - std::min(limit, text.size());
            text.append(buffer, std::min<std::size_t>(room, count));
        }
    }

    std::optional<std::string> Ended() override {
        if (WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(m_process, &code);
        return code == 0 ? std::string() : "exit code " + std::to_string(code);
    }

    void Terminate() override { TerminateProcess(m_process, 1); }
    void Kill() override {}

private:
    HANDLE m_process;
    HANDLE m_output;
};

}  // namespace

std::unique_ptr<ExecProcess> ExecProcess::Start(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& environment,
                                                const std::string& input, std::string& error) {
    // A name with a folder is taken as given; a bare name is looked for in the folders of PATH
    // only, never in the working folder, whose files anyone who can write there could have
    // put. The program is then named to CreateProcess by its full path. A batch file would
    // be run by cmd.exe, whose own parsing of the line could turn what it carries into
    // commands, so it is refused.
    if (argv.front().find('"') != std::string::npos) {
        error = "a program's name cannot hold a quote";
        return nullptr;
    }
    const std::wstring name = Widened(argv.front());
    // alarm is bare, while tools\alarm.exe and C:alarm.exe each name a place.
    const bool bare = name.find_first_of(L"\\/:") == std::wstring::npos;
    std::wstring searched;
    if (bare) {
        // The first call returns the size with the ending zero, the second the length without it.
        // A result not below the size means that PATH is unset or has grown in between, and counts
        // as no PATH.
        const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
        searched.resize(size);
        const DWORD got = GetEnvironmentVariableW(L"PATH", searched.data(), size);
        searched.resize(got < size ? got : 0);
        if (searched.empty()) {
            error = "no PATH to find " + argv.front() + " in; give its folder";
            return nullptr;
        }
    }
    // A bare name needs the PATH list here, since a null path makes SearchPathW use the system's
    // own order, which includes the working folder. A result of 0 is a failure; one of MAX_PATH or
    // more means the path did not fit.
    wchar_t found[MAX_PATH];
    const DWORD length = SearchPathW(bare ? searched.c_str() : nullptr, name.c_str(), L".exe",
                                     MAX_PATH, found, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        error = SystemMessage(GetLastError());
        return nullptr;
    }
    const std::wstring program(found, length);
    if (EndsWith(program, L".bat") || EndsWith(program, L".cmd")) {
        error =
            "a batch file runs through cmd.exe, where a message could become a command; "
            "give a program (.exe)";
        return nullptr;
    }

    // All four pipe ends begin as inheritable, which the program's two must be; the flag is then
    // taken off ours.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inRead = nullptr;
    HANDLE inWrite = nullptr;
    HANDLE outRead = nullptr;
    HANDLE outWrite = nullptr;
    // The input pipe holds the whole JSON line, so that writing it never waits for the
    // program to read.
    const DWORD inputRoom = static_cast<DWORD>(std::max<std::size_t>(input.size() + 1, 65536));
    if (!CreatePipe(&inRead, &inWrite, &inherited, inputRoom)) {
        error = SystemMessage(GetLastError());
        return nullptr;
    }
    if (!CreatePipe(&outRead, &outWrite, &inherited, 65536)) {
        error = SystemMessage(GetLastError());
        CloseHandle(inRead);
        CloseHandle(inWrite);
        return nullptr;
    }
    // Only the program's own ends are inherited; ours stay with us.
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);

    // Only the program's own ends are handed to it, not every handle of ours that happens
    // to be inheritable (a file that is standard input, a device).
    HANDLE handed[] = {inRead, outWrite};
    SIZE_T attributesSize = 0;
    // This call only asks for the size the list needs; the second one, on the buffer, makes the
    // list. The buffer and the handed array must both outlive CreateProcessW, since the list
    // points to the array instead of copying it.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attributesSize);
    std::vector<unsigned char> attributes(attributesSize);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = inRead;
    startup.StartupInfo.hStdOutput = outWrite;
    startup.StartupInfo.hStdError = outWrite;
    startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    const bool listMade =
        InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &attributesSize);
    BOOL started = listMade && UpdateProcThreadAttribute(startup.lpAttributeList, 0,
                                                         PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handed,
                                                         sizeof handed, nullptr, nullptr);
    // CreateProcessW may write into the command line, so it gets a buffer that can be changed.
    std::wstring commandLine = Widened(WindowsCommandLine(argv));
    std::wstring block = EnvironmentBlock(environment);
    PROCESS_INFORMATION process{};
    if (started) {
        // Inheritance must be on for the handle list to work, and the Unicode flag matches the
        // wide environment block.
        started = CreateProcessW(
            program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
            EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
            block.data(), nullptr, &startup.StartupInfo, &process);
    }
    // Read before the cleanup calls, which may overwrite the last error.
    const DWORD startError = GetLastError();
    if (listMade) DeleteProcThreadAttributeList(startup.lpAttributeList);
    CloseHandle(inRead);
    CloseHandle(outWrite);
    if (!started) {
        error = SystemMessage(startError);
        CloseHandle(inWrite);
        CloseHandle(outRead);
        return nullptr;
    }
    CloseHandle(process.hThread);
    DWORD written = 0;
    WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    // Closing our end after the write gives the program the end of its input.
    CloseHandle(inWrite);
    return std::make_unique<WindowsProcess>(process.hProcess, outRead);
}

}  // namespace quorvel::cli
