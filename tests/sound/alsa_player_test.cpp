#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sound/sound_player.h"
#include "sound/wave_file_writer.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

// ALSA reads its configuration from ALSA_CONFIG_PATH; this one routes "default" into the
// file plugin, which writes every sample played into a raw file.
class AlsaFilePluginTest : public testing::Test {
protected:
    void SetUp() override {
        const auto config = directory.Path() / "asound.conf";
        std::ofstream(config) << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \""
                              << (directory.Path() / "played.raw").string()
                              << "\"\n  format \"raw\"\n}\n";
        setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    }
    void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }

    ScopedWorkDirectory directory;
};

// The panel's 8-bit samples and the 16-bit ones of receiver tests reach the device as written.
TEST_F(AlsaFilePluginTest, PlaysExactlyTheFileSamples) {
    for (const std::uint16_t bits : {std::uint16_t{8}, std::uint16_t{16}}) {
        SCOPED_TRACE(bits);
        std::vector<std::uint8_t> samples(2499 * bits / 8);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::uint8_t>(i * 7);
        int error = 0;
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(sound::WriteWaveFile("TEMP.WAV", samples.data(),
                                         static_cast<std::uint32_t>(samples.size()), error, &file,
                                         44100, bits));

        std::filesystem::remove("played.raw");
        ASSERT_TRUE(sound::SystemSoundPlayer().Play(file).Played());
        const std::vector<std::uint8_t> played = ReadFileBytes("played.raw");
        // The plugin pads up to the device's period size.
        ASSERT_GE(played.size(), samples.size());
        EXPECT_EQ(std::vector<std::uint8_t>(played.begin(), played.begin() + samples.size()),
                  samples);
    }
}

TEST_F(AlsaFilePluginTest, BytesThatAreNoWaveFileAreAFailedPlayback) {
    const sound::PlaybackResult result = sound::SystemSoundPlayer().Play({'R', 'I', 'F', 'F'});
    EXPECT_EQ(result.outcome, sound::PlaybackResult::Outcome::kFailed);
    EXPECT_EQ(result.reason, "not a RIFF/WAVE file");
}

}  // namespace

}  // namespace quorvel
