#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "panel/panel_owner.h"
#include "sound/sound_player.h"
#include "tests/support/case_name.h"
#include "tests/support/file_contents.h"

namespace quorvel {

// The twelve positions of a frame as hex digits separated by blanks, "3 D 5 2 ...".
std::string FrameText(const air::TelegramBuffer& buffer, int frame);

// A fresh directory that is the current directory while the object lives, so that
// TEMP.WAV lands there; removed afterwards.
class ScopedWorkDirectory {
public:
    ScopedWorkDirectory();
    ~ScopedWorkDirectory();
    ScopedWorkDirectory(const ScopedWorkDirectory&) = delete;
    ScopedWorkDirectory& operator=(const ScopedWorkDirectory&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

// The names in the current directory, sorted: what a write left behind.
std::vector<std::string> DirectoryListing();

#ifndef _WIN32
// Files of this process cannot grow beyond `bytes` while the object lives: a write that
// would cross the limit fails with EFBIG, as on a disk that fills up at that point.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(unsigned long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    unsigned long m_previousSoft = 0;
    void (*m_previousHandler)(int) = nullptr;
};
#endif

// An owner that records the order of the panel operations; RefreshPanelValues copies
// `controls` into m_values, as the dialog copies its fields.
class RecordingOwner : public panel::PanelOwner {
public:
    int RefreshPanelValues() override;
    void SetBusyLamp(int on) override;

    panel::PanelValues controls;
    std::vector<std::string>* events = nullptr;  // shared with a RecordingPlayer
    std::vector<std::string> ownEvents;
    std::vector<std::string>& Events() { return events ? *events : ownEvents; }
};

// A player that records every playback with the bytes it was given, and whether they are
// the bytes that `fileName` holds at that moment.
class RecordingPlayer : public sound::SoundPlayer {
public:
    explicit RecordingPlayer(std::vector<std::string>& events) : m_events(events) {}
    sound::PlaybackResult Play(const std::vector<std::uint8_t>& waveFile) override;

    std::string fileName = "TEMP.WAV";
    std::vector<std::vector<std::uint8_t>> played;
    bool succeed = true;

private:
    std::vector<std::string>& m_events;
};

}  // namespace quorvel
