#include "tests/support/test_support.h"

#include <algorithm>
#include <random>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace quorvel {

std::string FrameText(const air::TelegramBuffer& buffer, int frame) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t cell : air::FrameAt(buffer, frame)) {
        if (!text.empty()) text += ' ';
        if (cell < 16) {
            text += kDigits[cell];
        } else {
            text += '[';
            text += std::to_string(cell);
            text += ']';
        }
    }
    return text;
}

ScopedWorkDirectory::ScopedWorkDirectory() : m_previous(std::filesystem::current_path()) {
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() /
             ("quorvel-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(m_path);
    std::filesystem::current_path(m_path);
}

ScopedWorkDirectory::~ScopedWorkDirectory() {
    // Leaves the directory before removing it, since Windows refuses to delete a current
    // directory.
    std::filesystem::current_path(m_previous);
    std::error_code ignored;
    // A test may have taken permissions away, which would stop the removal.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

int RecordingOwner::RefreshPanelValues() {
    Events().push_back("refresh");
    m_values = controls;
    return 1;
}

void RecordingOwner::SetBusyLamp(int on) { Events().push_back(on ? "lamp on" : "lamp off"); }

sound::PlaybackResult RecordingPlayer::Play(const std::vector<std::uint8_t>& waveFile) {
    m_events.push_back(ReadFileBytes(fileName) == waveFile ? "play " + fileName
                                                           : "play bytes unlike " + fileName);
    played.push_back(waveFile);
    if (succeed) return {};
    return sound::PlaybackResult::Failed("refused by the test");
}

std::vector<std::string> DirectoryListing() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32
ScopedFileSizeLimit::ScopedFileSizeLimit(unsigned long bytes) {
    // Without a handler, crossing the limit ends the process with SIGXFSZ.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_previousSoft = limit.rlim_cur;
    // The hard limit stays as it is, so an unprivileged process can raise the soft one again.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_previousSoft;
    // The limit goes back before the handler, so SIGXFSZ stays ignored while the small limit
    // holds.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}
#endif

}  // namespace quorvel
