// What the wave-in seam says when a device cannot be opened. A busy device, one that another
// program records from, is MMSYSERR_ALLOCATED. Wine's wave-in returns that only once one
// process holds every one of its 256 wave-in handles, and under the sound server that takes
// minutes. So this tests the mapping from the result to the line, not a busy device.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include "sound/wave_in_error.h"

namespace quorvel {

namespace {

TEST(WaveInFailure, NamesTheStepAndTheSystemsReasonOnOneLine) {
    struct Case {
        const char* name;
        const char* what;
        unsigned code;
        const char* reason;  // found in the system's text
    };
    const Case cases[] = {
        {"Busy", "cannot open", MMSYSERR_ALLOCATED, "already in use"},
        {"NoDriver", "cannot open", MMSYSERR_NODRIVER, "driver"},
        {"StillPlaying", "cannot record", WAVERR_STILLPLAYING, "still playing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = sound::WaveInFailure(c.what, c.code);
        EXPECT_EQ(line.rfind(std::string(c.what) + ": ", 0), 0u) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
}

TEST(WaveInFailure, AResultWithoutTextIsGivenByNumber) {
    EXPECT_EQ(sound::WaveInFailure("cannot open", 30583), "cannot open: error 30583");
}

}  // namespace

}  // namespace quorvel
