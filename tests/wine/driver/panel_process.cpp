/*
 * Starts or attaches to the panel's process, finds its main window and drives it from outside
 * through window messages. Both constructors end in the same search for the window, and the other
 * methods need the handle it stores. Queries that send a message wait for the reply with a time
 * limit, so a hung panel fails a test instead of blocking it. Pressing a button also closes the
 * playback error boxes that come up meanwhile and keeps their texts until the test takes them. The
 * destructor closes the panel politely first and kills it only if that fails.
 */
#include "tests/wine/driver/panel_process.h"

#include <atomic>
#include <filesystem>
#include <thread>

#include "res/resource.h"
#include "tests/wine/driver/polling.h"
#include "tests/wine/driver/test_paths.h"
#include "tests/wine/driver/wine_paths.h"

namespace quorvel {

namespace {

constexpr UINT kReplyTimeoutMs = 30000;
constexpr wchar_t kPlaybackFailedCaption[] = L"Wiedergabe fehlgeschlagen";
// The static control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;

// Travels through EnumWindows as the callback's parameter; `found` stays null when no window
// matches.
struct WindowSearch {
    DWORD processId;
    std::wstring caption;
    HWND exclude;
    HWND found;
};

// TRUE goes on to the next window and FALSE stops at the match. The caption is compared last, as
// reading it sends a message to the window, which the other tests avoid.
BOOL CALLBACK MatchDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId || window == search->exclude) return TRUE;
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    // This is the system's class for dialogs, which message boxes share, so only the caption tells
    // them apart.
    if (std::wstring(className) != L"#32770") return TRUE;
    if (PanelProcess::WindowText(window) != search->caption) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

std::string FreshWorkDirectory(const std::string& name) {
    // A Unix path: the Unix helper gets it too.
    const std::filesystem::path directory = std::string(kWorkRoot) + "/" + name;
    std::error_code error;
    // A directory left without owner rights could not be emptied. The error is ignored, as on a
    // first run there is no directory yet.
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(directory, error);
    // Without an error argument this throws, so a test does not go on without its directory.
    std::filesystem::create_directories(directory);
    return std::string(kWorkRoot) + "/" + name;
}

PanelProcess::PanelProcess(const std::string& workDirectory) {
    std::wstring commandLine = L"\"" + WindowsPath(kQuorvelExe) + L"\"";
    const std::wstring directory = WindowsPath(workDirectory);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       directory.c_str(), &startup, &m_process)) {
        FindPanel();
    }
}

PanelProcess::PanelProcess(Attach) {
    HWND panel = nullptr;
    // Only class and title identify the window here; the process is then found from the window,
    // the reverse of a normal start.
    WaitUntil([&] { return (panel = FindWindowW(L"#32770", L"Quorvel")) != nullptr; });
    if (!panel) return;
    GetWindowThreadProcessId(panel, &m_process.dwProcessId);
    // The rights match the later uses: waiting for the end, killing, and reading the exit code.
    m_process.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION,
                                     FALSE, m_process.dwProcessId);
    if (m_process.hProcess) FindPanel();
}

void PanelProcess::FindPanel() {
    WaitUntil([&] {
        WindowSearch search{m_process.dwProcessId, L"Quorvel", nullptr, nullptr};
        EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
        m_hPanel = search.found;
        // A process that has already ended can show no window, so the search stops early then.
        return m_hPanel != nullptr || WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0;
    });
    if (m_hPanel) {
        WaitUntil([&] { return IsWindowVisible(m_hPanel) != FALSE; });
        // A visible window may still be busy starting up; the reply shows that its thread handles
        // messages.
        Sync();
    }
}

// Ends the panel as the operator would, so that the shell keeps no taskbar button or tray
// icon of it for the next test: a panel hidden in the tray is first brought back.
PanelProcess::~PanelProcess() {
    if (!m_process.hProcess) return;
    if (m_hPanel && WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0) {
        if (!IsWindowVisible(m_hPanel)) {
            PostMessageW(m_hPanel, WM_USER + 1, 1, WM_LBUTTONDBLCLK);
        }
        // GetLastActivePopup returns the panel itself when no box is open, which ends the loop.
        // Otherwise the box is closed and the next one looked up; one that stays for 5 seconds
        // ends the attempt.
        for (HWND other; (other = GetLastActivePopup(m_hPanel)) != m_hPanel && other;) {
            PostMessageW(other, WM_CLOSE, 0, 0);
            if (!WaitUntil([&] { return !IsWindow(other); }, std::chrono::milliseconds(5000)))
                break;
        }
        PostMessageW(m_hPanel, WM_CLOSE, 0, 0);
        WaitForSingleObject(m_process.hProcess, 5000);
    }
    if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(m_process.hProcess, 1);
        // TerminateProcess returns before the process is gone, so its end is awaited.
        WaitForSingleObject(m_process.hProcess, 10000);
    }
    // An attached panel has no thread handle, only a process handle.
    if (m_process.hThread) CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

std::wstring PanelProcess::WindowText(HWND window) {
    // Longer texts are cut to 511 characters, as the terminating null takes the last place.
    wchar_t text[512] = {};
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                             kReplyTimeoutMs, &length)) {
        // A text of its own keeps a hung window apart from an empty field.
        return L"<no answer>";
    }
    return std::wstring(text, length);
}

std::wstring PanelProcess::Text(int controlId) const { return WindowText(Item(controlId)); }

// Without an answer the state stays 0, which reads as not checked.
bool PanelProcess::Checked(int controlId) const {
    DWORD_PTR state = 0;
    SendMessageTimeoutW(Item(controlId), BM_GETCHECK, 0, 0, SMTO_NORMAL, kReplyTimeoutMs, &state);
    return state == BST_CHECKED;
}

void PanelProcess::SetText(int controlId, const std::wstring& text) const {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(Item(controlId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_NORMAL, kReplyTimeoutMs, &ignored);
}

namespace {

GUITHREADINFO ThreadInfo(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) {
        // A failed query leaves null handles, which callers read as no focus and no mouse capture.
        info = GUITHREADINFO{};
    }
    return info;
}

}  // namespace

HWND PanelProcess::FocusWindow() const { return ThreadInfo(m_hPanel).hwndFocus; }

HWND PanelProcess::CaptureWindow() const { return ThreadInfo(m_hPanel).hwndCapture; }

std::pair<DWORD, DWORD> PanelProcess::Selection(int controlId) const {
    DWORD_PTR selection = 0;
    SendMessageTimeoutW(Item(controlId), EM_GETSEL, 0, 0, SMTO_NORMAL, kReplyTimeoutMs, &selection);
    // The reply packs the start into the low word and the end into the high word: 0x00050002 is a
    // selection from 2 to 5. This holds for positions up to 65535.
    return {LOWORD(selection), HIWORD(selection)};
}

int PanelProcess::FocusId() const {
    HWND focus = FocusWindow();
    // 0 stands for no focus, or a focus outside the panel's direct children.
    return focus && GetParent(focus) == m_hPanel ? GetDlgCtrlID(focus) : 0;
}

bool PanelProcess::WaitForFocus(int controlId) const {
    return WaitUntil([&] { return FocusId() == controlId; });
}

bool PanelProcess::Sync() const {
    DWORD_PTR ignored = 0;
    // WM_NULL does nothing in the window, so the reply shows only that its thread got round to
    // handling messages.
    return SendMessageTimeoutW(m_hPanel, WM_NULL, 0, 0, SMTO_NORMAL, kReplyTimeoutMs, &ignored) !=
           0;
}

bool PanelProcess::Press(int controlId) const {
    // The command runs in the panel's thread while this one watches for the box that a
    // failed playback shows, which would hold the command until it is closed.
    // The lamp's picture while a box is up, against the one it ends with (idle, on every
    // path).
    const auto lampImage = [this] {
        DWORD_PTR image = 0;
        SendMessageTimeoutW(Item(IDC_LAMP), STM_GETIMAGE, IMAGE_BITMAP, 0, SMTO_NORMAL,
                            kReplyTimeoutMs, &image);
        return image;
    };
    std::atomic<bool> done{false};
    bool answered = false;
    std::vector<DWORD_PTR> imagesWithBox;
    std::thread click([&] {
        DWORD_PTR ignored = 0;
        // The send returns when the command has finished, so it needs a thread of its own.
        // `answered` is read only after the join.
        answered = SendMessageTimeoutW(m_hPanel, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED),
                                       reinterpret_cast<LPARAM>(Item(controlId)), SMTO_NORMAL,
                                       kReplyTimeoutMs, &ignored) != 0;
        done = true;
    });
    while (!done) {
        if (HWND box = FindDialog(kPlaybackFailedCaption); box && IsWindowVisible(box)) {
            imagesWithBox.push_back(lampImage());
            // The lamp's verdict is a placeholder until the command has ended and the final
            // picture is known.
            m_playbackFailures.push_back({WindowText(GetDlgItem(box, kMessageBoxTextId)), false});
            // Closes the box as its OK button would. The wait that follows keeps the same box from
            // being recorded twice.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            while (!done && IsWindow(box)) Sleep(10);
        }
        Sleep(10);
    }
    click.join();
    const DWORD_PTR endImage = lampImage();
    for (std::size_t i = 0; i < imagesWithBox.size(); ++i) {
        // This press added the last entries of the list: with 3 stored and 2 from this press, they
        // are entries 1 and 2.
        m_playbackFailures[m_playbackFailures.size() - imagesWithBox.size() + i].lampIdle =
            imagesWithBox[i] == endImage;
    }
    return answered;
}

std::vector<PanelProcess::PlaybackFailure> PanelProcess::TakePlaybackFailures() const {
    // The list is emptied as it is returned, so each failure is reported once.
    return std::exchange(m_playbackFailures, {});
}

HWND PanelProcess::FindDialog(const std::wstring& caption) const {
    // The panel is a dialog of the same process, so it is excluded from the search.
    WindowSearch search{m_process.dwProcessId, caption, m_hPanel, nullptr};
    EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool PanelProcess::WaitForExit(DWORD& exitCode, DWORD timeoutMs) const {
    // A timeout leaves the panel running; the destructor ends it.
    if (WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(m_process.hProcess, &exitCode) != FALSE;
}

}  // namespace quorvel
