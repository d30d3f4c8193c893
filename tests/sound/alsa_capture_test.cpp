// Recording through ALSA's real capture path, with no sound card: the file plugin reads a
// recording as its capture input ("infile") in place of the null device's silence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "sound/sample_sources.h"
#include "sound/source_stop.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

constexpr std::size_t kRecordedSamples = 4800;

class AlsaCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        // 100 ms of a known pattern as signed 16-bit little-endian mono.
        std::ofstream recording(directory.Path() / "recording.raw", std::ios::binary);
        // The step 97 is odd, so no value repeats within 65536 samples and a dropped or doubled
        // sample shows up. For small i the unsigned subtraction wraps, and the cast to 16 bits
        // undoes it: i = 0 gives -32768, stored as the bytes 00 80.
        for (std::size_t i = 0; i < kRecordedSamples; ++i) {
            const auto value =
                static_cast<std::uint16_t>(static_cast<std::int16_t>((i * 97) % 65536 - 32768));
            recording.put(static_cast<char>(value & 0xFF)).put(static_cast<char>(value >> 8));
        }
        const auto config = directory.Path() / "asound.conf";
        std::ofstream(config) << "pcm.!default {\n  type file\n  slave.pcm { type null }\n"
                              << "  file \"/dev/null\"\n  infile \""
                              << (directory.Path() / "recording.raw").string()
                              << "\"\n  format \"raw\"\n}\n";
        setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
        // Clears a stop left pending by an earlier test, which would make the first Read return 0.
        sound::StopSourcesOnInterrupt();
    }
    void TearDown() override {
        unsetenv("ALSA_CONFIG_PATH");
        sound::StopSourcesOnInterrupt();
    }

    ScopedWorkDirectory directory;
};

TEST_F(AlsaCaptureTest, RecordsTheInputSampleForSampleAtTheHighestRate) {
    std::string error;
    std::unique_ptr<sound::SampleSource> source = sound::OpenCaptureSource("", error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->SamplesPerSecond(), sound::kMaxCaptureRate);

    std::vector<float> recorded;
    std::vector<float> chunk(1000);
    // A Read may deliver less than a full chunk, and the last may run past the recording, so the
    // loop counts what came. A Read of 0 has to fail the test, or the loop would never end.
    while (recorded.size() < kRecordedSamples) {
        const std::size_t got = source->Read(chunk);
        ASSERT_GT(got, 0u) << source->Error();
        recorded.insert(recorded.end(), chunk.begin(),
                        chunk.begin() + static_cast<std::ptrdiff_t>(got));
    }
    for (std::size_t i = 0; i < kRecordedSamples; ++i) {
        // The signed cast comes before the subtraction, so nothing wraps here. Dividing a 16-bit
        // value by 32768 is exact in a float, which allows comparing without a tolerance.
        const auto expected =
            static_cast<float>(static_cast<std::int64_t>((i * 97) % 65536) - 32768) / 32768.0f;
        ASSERT_EQ(recorded[i], expected) << "sample " << i;
    }
}

TEST_F(AlsaCaptureTest, AStopEndsTheRecordingWithoutAnError) {
    std::string error;
    std::unique_ptr<sound::SampleSource> source = sound::OpenCaptureSource("default", error);
    ASSERT_TRUE(source) << error;
    std::vector<float> chunk(256);
    EXPECT_GT(source->Read(chunk), 0u);
    sound::RequestSourceStop();
    // A failed Read returns 0 as well; the empty Error() is what marks this one as a stop.
    EXPECT_EQ(source->Read(chunk), 0u);
    EXPECT_EQ(source->Error(), "");
}

TEST_F(AlsaCaptureTest, AMissingDeviceIsOneLine) {
    std::string error;
    EXPECT_FALSE(sound::OpenCaptureSource("nosuchdevice", error));
    // Searching backwards from position 0 can match at the start alone, so this checks the prefix.
    EXPECT_EQ(error.rfind("cannot open: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace

}  // namespace quorvel
