#include "tests/wine/driver/signal_files.h"

#include <windows.h>

#include <algorithm>

#include "tests/wine/driver/process_start.h"
#include "tests/wine/driver/test_paths.h"

namespace quorvel {

int RunCli(const std::vector<std::string>& arguments) {
    PROCESS_INFORMATION process;
    if (!StartProcess(kCliExe, arguments, process)) return -1;
    DWORD exitCode = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exitCode);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}

std::vector<short> ExpectedMonitorSamples(const std::vector<std::uint8_t>& waveFile) {
    constexpr std::size_t kHeaderBytes = 44;
    std::vector<short> samples;
    for (std::size_t i = kHeaderBytes; i < waveFile.size(); ++i) {
        samples.push_back(static_cast<short>((waveFile[i] - 128) * 256));
    }
    return samples;
}

std::size_t NextSound(const std::vector<short>& recording, std::size_t from) {
    while (from < recording.size() && IsSilenceOrFill(recording[from])) ++from;
    return from;
}

namespace {

bool SameRun(const std::vector<short>& recording, std::size_t at,
             const std::vector<short>& expected, std::size_t from, std::size_t length) {
    if (at + length > recording.size() || from + length > expected.size()) return false;
    return std::equal(expected.begin() + static_cast<std::ptrdiff_t>(from),
                      expected.begin() + static_cast<std::ptrdiff_t>(from + length),
                      recording.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

bool FindPlayedCopy(const std::vector<short>& recording, const std::vector<short>& expected,
                    std::size_t from, PlayedCopy& copy) {
    // The recorder may miss the first milliseconds of a sound; the first sample it caught
    // is matched against the sound's start, 32 samples exactly. After a gap the sound must
    // go on exactly for a few samples, so that the end's burst is not taken for it.
    constexpr std::size_t kMaxLostSamples = 441;  // 10 ms
    // Wine's player closes its stream up to a period of the sound server before the last
    // samples reach the sink: 0, 6.7 or 11.7 ms of a status telegram measured on one machine.
    constexpr std::size_t kMaxCutSamples = 882;  // 20 ms
    constexpr std::size_t kAnchorSamples = 32;
    constexpr std::size_t kResumeSamples = 8;
    constexpr std::size_t kMaxGapSamples = 22050;  // 0.5 s
    const std::size_t heard = NextSound(recording, from);
    for (std::size_t lost = 0; lost <= kMaxLostSamples && lost + kAnchorSamples < expected.size();
         ++lost) {
        if (heard + kAnchorSamples > recording.size()) return false;
        if (!SameRun(recording, heard, expected, lost, kAnchorSamples)) continue;
        copy = PlayedCopy{};
        copy.start = heard - std::min(heard, lost);
        copy.lostAtStart = lost;
        std::size_t r = heard, e = lost;
        while (e < expected.size()) {
            const std::size_t left = expected.size() - e;
            if (r >= recording.size()) {
                if (left > kMaxCutSamples) return false;
                break;
            }
            if (recording[r] == expected[e]) {
                ++r;
                ++e;
                continue;
            }
            // The player's early close (below) cut off only the file's closing silence, and a
            // sound played right after began where those samples belonged: this copy ends.
            if (left <= kMaxCutSamples && !IsSilenceOrFill(recording[r]) &&
                std::all_of(expected.begin() + static_cast<std::ptrdiff_t>(e), expected.end(),
                            [](short sample) { return sample == 0; })) {
                copy.end = r;
                return true;
            }
            if (IsSilenceOrFill(recording[r])) {
                // The first place within the silence and fill where the sound goes on.
                std::size_t resumed = r + 1;
                while (resumed < recording.size() && resumed - r <= kMaxGapSamples &&
                       !SameRun(recording, resumed, expected, e, std::min(kResumeSamples, left))) {
                    if (!IsSilenceOrFill(recording[resumed])) break;
                    ++resumed;
                }
                if (resumed - r <= kMaxGapSamples &&
                    SameRun(recording, resumed, expected, e, std::min(kResumeSamples, left))) {
                    ++copy.gaps;
                    copy.gapSamples += resumed - r;
                    r = resumed;
                    continue;
                }
                // Wine's player returns, and closes its stream, a few milliseconds before the
                // last samples have reached the sink; they are cut off cleanly, to silence.
                if (left <= kMaxCutSamples) break;
            }
            ++copy.mismatches;
            ++r;
            ++e;
        }
        std::size_t end = e;
        while (end < expected.size() && expected[end] == 0) ++end;
        copy.lostAtEnd = expected.size() - end;
        copy.end = r + (expected.size() - e);
        return true;
    }
    return false;
}

}  // namespace quorvel
