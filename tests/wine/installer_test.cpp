// The installer as a workshop runs it: a silent install puts the panel and the command-line
// tool into Program Files (on the PATH) with the readme, a Start-menu entry and an entry under
// "Apps"; both installed programs work; while the panel runs, neither uninstaller removes
// anything; afterwards a silent uninstall leaves nothing of them behind.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/wine/driver/panel_process.h"
#include "tests/wine/driver/polling.h"
#include "tests/wine/driver/process_start.h"
#include "tests/wine/driver/signal_files.h"
#include "tests/wine/driver/wine_paths.h"

namespace quorvel {

namespace {

constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvel";
constexpr DWORD kInstallTimeoutMs = 60000;

std::optional<std::wstring> UninstallValue(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

bool UninstallKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The machine's PATH as the installer keeps it.
std::wstring MachinePath() {
    wchar_t value[8192] = {};
    DWORD size = sizeof value;
    RegGetValueW(HKEY_LOCAL_MACHINE,
                 L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", L"Path",
                 RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value, &size);
    return value;
}

struct BoxSearch {
    DWORD processId;
    std::wstring fragment;
    HWND found;
};

BOOL CALLBACK MatchBox(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<BoxSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (processId != search->processId || std::wstring(className) != L"#32770") return TRUE;
    const std::wstring text = PanelProcess::WindowText(GetDlgItem(window, 0xFFFF));
    if (text.find(search->fragment) == std::wstring::npos) return TRUE;
    search->found = window;
    return FALSE;
}

// The uninstaller run in place (so that its exit code is its own), not silently: it must ask
// for the panel to be closed; the answer is Cancel. Its exit code, or -1.
int UninstallAnsweringCancel(const std::filesystem::path& directory) {
    std::wstring commandLine =
        L"\"" + (directory / L"Uninstall.exe").wstring() + L"\" _?=" + directory.wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    // "Quorvel läuft noch ..." or "Quorvel is still running ...": a silent install leaves
    // the system's language.
    BoxSearch search{process.dwProcessId, L"Quorvel", nullptr};
    const bool asked = WaitUntil([&] {
        EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    if (asked) PostMessageW(search.found, WM_COMMAND, IDCANCEL, 0);
    DWORD exitCode = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, kInstallTimeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exitCode);
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return asked ? static_cast<int>(exitCode) : -1;
}

// The FileVersion of a program's version resource, empty when it has none.
std::wstring FileVersion(const std::filesystem::path& program) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    std::vector<BYTE> block(size);
    wchar_t* value = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoW(program.c_str(), 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\StringFileInfo\\040704B0\\FileVersion",
                        reinterpret_cast<void**>(&value), &length)) {
        return L"";
    }
    return std::wstring(value, length > 0 ? length - 1 : 0);
}

std::filesystem::path KnownFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Runs a Windows command line to its end with standard output into `output`; the exit code,
// or -1.
int RunToEnd(std::wstring commandLine, std::string* output = nullptr) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return -1;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process) != FALSE;
    CloseHandle(writeEnd);
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (started && ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    CloseHandle(readEnd);
    if (!started) return -1;
    DWORD exitCode = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, kInstallTimeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exitCode);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (output) *output = text;
    return static_cast<int>(exitCode);
}

// The uninstaller copies itself away and returns at once; it is done when its key is gone.
void UninstallSilently() {
    const std::optional<std::wstring> quiet = UninstallValue(L"QuietUninstallString");
    if (!quiet) return;
    RunToEnd(*quiet);
    WaitUntil([] { return !UninstallKeyExists(); }, std::chrono::milliseconds(kInstallTimeoutMs));
}

// The program and the working directory a shortcut starts, as the shell reads them.
struct ShortcutTarget {
    std::wstring program;
    std::wstring workingDirectory;
};

std::optional<ShortcutTarget> ReadShortcut(const std::filesystem::path& link) {
    IShellLinkW* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink)))) {
        return std::nullopt;
    }
    std::optional<ShortcutTarget> target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t program[MAX_PATH] = {};
        wchar_t directory[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
            SUCCEEDED(shellLink->GetPath(program, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(shellLink->GetWorkingDirectory(directory, MAX_PATH))) {
            target = ShortcutTarget{program, directory};
        }
        file->Release();
    }
    shellLink->Release();
    return target;
}

std::filesystem::path InstallDirectory() { return KnownFolder(CSIDL_PROGRAM_FILES) / L"Quorvel"; }
std::filesystem::path StartMenuEntry() {
    return KnownFolder(CSIDL_COMMON_PROGRAMS) / L"Quorvel.lnk";
}

}  // namespace

TEST(Installer, InstallsRunsAndUninstallsWithoutATrace) {
    UninstallSilently();  // what an interrupted earlier run left
    ASSERT_FALSE(UninstallKeyExists());

    ASSERT_EQ(RunToEnd(L"\"" + WindowsPath(QUORVEL_INSTALLER) + L"\" /S"), 0);
    const std::filesystem::path directory = InstallDirectory();
    EXPECT_EQ(UninstallValue(L"DisplayName"), L"Quorvel");
    EXPECT_EQ(UninstallValue(L"DisplayVersion"), Widen(QUORVEL_VERSION));
    EXPECT_EQ(UninstallValue(L"InstallLocation"), directory.wstring());
    EXPECT_EQ(UninstallValue(L"UninstallString"),
              L"\"" + (directory / L"Uninstall.exe").wstring() + L"\"");
    const std::vector<const wchar_t*> installed = {L"Quorvel.exe", L"quorvel-cli.exe", L"README.md",
                                                   L"Uninstall.exe"};
    for (const wchar_t* file : installed) {
        EXPECT_TRUE(std::filesystem::exists(directory / file)) << Narrow(file);
    }
    EXPECT_NE(MachinePath().find(directory.wstring()), std::wstring::npos) << Narrow(MachinePath());
    for (const wchar_t* program : {L"Quorvel.exe", L"quorvel-cli.exe"}) {
        EXPECT_EQ(FileVersion(directory / program), Widen(QUORVEL_VERSION)) << Narrow(program);
    }
    // The Start-menu entry starts the panel where the operator may write TEMP.WAV.
    CoInitialize(nullptr);
    const std::optional<ShortcutTarget> entry = ReadShortcut(StartMenuEntry());
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->program, (directory / L"Quorvel.exe").wstring());
    EXPECT_EQ(entry->workingDirectory, L"%TEMP%");
    CoUninitialize();

    // The installed command-line tool, and the installed panel pressing a status key: its
    // TEMP.WAV holds what the tool writes for the same key.
    const std::wstring cli = L"\"" + (directory / L"quorvel-cli.exe").wstring() + L"\"";
    std::string version;
    EXPECT_EQ(RunToEnd(cli + L" --version", &version), 0);
    EXPECT_EQ(version, "quorvel-cli " QUORVEL_VERSION "\r\n");  // a console in text mode
    const std::string work = FreshWorkDirectory("installer");
    const std::wstring reference = WindowsPath(work + "/reference.wav");
    EXPECT_EQ(RunToEnd(cli + L" status 2 -o \"" + reference + L"\""), 0);
    {
        std::wstring panelCommand = L"\"" + (directory / L"Quorvel.exe").wstring() + L"\"";
        const std::wstring workDirectory = WindowsPath(work);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessW(nullptr, panelCommand.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, workDirectory.c_str(), &startup, &process));
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        PanelProcess panel{PanelProcess::Attach{}};
        ASSERT_TRUE(panel.Started());
        EXPECT_TRUE(panel.Press(IDC_STATUS_2));
        EXPECT_EQ(ReadFileBytes(work + "/TEMP.WAV"), ReadFileBytes(work + "/reference.wav"));

        // While the panel runs, nothing is removed: the silent uninstaller ends with its
        // error code, the other one asks to close the panel.
        constexpr int kExitPanelRunning = 3;
        EXPECT_EQ(RunToEnd(L"\"" + (directory / L"Uninstall.exe").wstring() + L"\" /S _?=" +
                           directory.wstring()),
                  kExitPanelRunning);
        EXPECT_EQ(UninstallAnsweringCancel(directory), kExitPanelRunning);
        EXPECT_TRUE(UninstallKeyExists());
        for (const wchar_t* file : installed) {
            EXPECT_TRUE(std::filesystem::exists(directory / file)) << Narrow(file);
        }
    }

    UninstallSilently();
    EXPECT_FALSE(UninstallKeyExists());
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(directory); }))
        << "left in Program Files: " << directory.string();
    EXPECT_FALSE(std::filesystem::exists(StartMenuEntry()));
    EXPECT_EQ(MachinePath().find(directory.wstring()), std::wstring::npos) << Narrow(MachinePath());
}

}  // namespace quorvel
