#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"

namespace quorvel {

// Runs the command-line tool with the arguments (UTF-8) and returns its exit code, or -1.
int RunCli(const std::vector<std::string>& arguments);

// Where a played sound was found in a recording of the null sink's monitor.
struct PlayedCopy {
    std::size_t start = 0;  // recording index where the file's first sample belongs
    // recording index just past where its last sample belongs, or where the next sound
    // began in the place of its closing silence
    std::size_t end = 0;
    std::size_t lostAtStart = 0;  // leading samples the recorder missed
    std::size_t lostAtEnd = 0;    // trailing samples cut off, at most 20 ms
    std::size_t mismatches = 0;   // samples within the rest of the file's length that differ
    std::size_t gaps = 0;         // silences the sink put in while the player fell behind
    std::size_t gapSamples = 0;   // their length in all
};

// The samples of a WAVE file's data chunk (after the 44-byte header), as the monitor
// records them: (u8 - 128) * 256.
std::vector<short> ExpectedMonitorSamples(const std::vector<std::uint8_t>& waveFile);

// Looks for the expected sound in the recording from index `from` on: the recording's next
// non-zero sample must be the sound's start, less at most 10 ms that the recorder missed;
// counts the differences over the rest of the sound, less at most 20 ms cut off to silence
// at its end. On a busy machine the player may fall behind: the sink then plays silence or
// the player's fill until the sound goes on where it stopped, so up to half a second of
// them, after which the sound resumes exactly, is a gap, not a difference. The closing
// silence, up to 20 ms of it, may be taken by a sound played right after. False when the
// recording holds no (complete) copy there.
bool FindPlayedCopy(const std::vector<short>& recording, const std::vector<short>& expected,
                    std::size_t from, PlayedCopy& copy);

// Whether a recorded sample is no sound of a file: silence, or the player's fill. When
// Wine's player falls behind, or after a stream's end, it fills with 8-bit zeros, which the
// monitor records as -32768; our signals never reach byte 0, so that value is never theirs.
inline bool IsSilenceOrFill(short sample) { return sample == 0 || sample == -32768; }

// The index of the first sample at or after `from` that is sound of a file, or the
// recording's length.
std::size_t NextSound(const std::vector<short>& recording, std::size_t from);

}  // namespace quorvel
