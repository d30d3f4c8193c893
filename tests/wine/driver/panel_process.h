#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace quorvel {

// Quorvel.exe started as an operator starts it, in a working directory of the test's
// choosing (where it writes TEMP.WAV). The panel is found by its caption among the
// process's windows; reading and clicking go through cross-process messages, which Wine
// marshals as Windows does.
class PanelProcess {
public:
    explicit PanelProcess(const std::string& workDirectory);
    // The panel of a Quorvel.exe that was started otherwise (the only one running).
    struct Attach {};
    explicit PanelProcess(Attach);
    ~PanelProcess();
    PanelProcess(const PanelProcess&) = delete;
    PanelProcess& operator=(const PanelProcess&) = delete;

    bool Started() const { return m_hPanel != nullptr; }
    HWND Panel() const { return m_hPanel; }
    HWND Item(int controlId) const { return GetDlgItem(m_hPanel, controlId); }
    DWORD ProcessId() const { return m_process.dwProcessId; }

    std::wstring Text(int controlId) const;
    static std::wstring WindowText(HWND window);
    bool Checked(int controlId) const;
    bool Enabled(int controlId) const { return IsWindowEnabled(Item(controlId)) != FALSE; }
    void SetText(int controlId, const std::wstring& text) const;

    // The control id of the window that has the keyboard focus in the panel's thread, or 0.
    int FocusId() const;
    HWND FocusWindow() const;
    // The window of the panel's thread that holds the mouse, or none.
    HWND CaptureWindow() const;
    // The start and end of an edit control's selection.
    std::pair<DWORD, DWORD> Selection(int controlId) const;
    bool WaitForFocus(int controlId) const;

    // Returns once the panel's thread has handled everything it was busy with.
    bool Sync() const;

    // The click of a key, delivered as its notification; returns when the command has run
    // (a sound-producing key, after the sound). A box that says the sound could not be
    // played is read and closed on the way (see TakePlaybackFailures).
    bool Press(int controlId) const;

    // A "Wiedergabe fehlgeschlagen" box seen by Press: its text, and whether the lamp was
    // idle while it was shown.
    struct PlaybackFailure {
        std::wstring text;
        bool lampIdle;
    };
    // The boxes seen since the last call, oldest first.
    std::vector<PlaybackFailure> TakePlaybackFailures() const;

    // A top-level dialog of this process with the caption, other than the panel.
    HWND FindDialog(const std::wstring& caption) const;

    bool WaitForExit(DWORD& exitCode, DWORD timeoutMs = 20000) const;

private:
    void FindPanel();

    PROCESS_INFORMATION m_process{};
    HWND m_hPanel = nullptr;
    mutable std::vector<PlaybackFailure> m_playbackFailures;
};

// Every test's own empty directory under the build tree.
std::string FreshWorkDirectory(const std::string& name);

}  // namespace quorvel
