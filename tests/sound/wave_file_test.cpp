#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "sound/wave_file_reader.h"
#include "sound/wave_file_writer.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;

// Sample i holds i mod 256, since the byte wraps after 255: the last of 2499 samples is 2498 mod
// 256 = 194. Lost, repeated or shifted samples therefore show up in a comparison, unless the shift
// is a multiple of 256.
std::vector<std::uint8_t> Ramp(std::size_t size) {
    std::vector<std::uint8_t> samples(size);
    std::iota(samples.begin(), samples.end(), std::uint8_t{0});
    return samples;
}

bool WriteTempWav(std::uint32_t dataLength, int& error) {
    const std::vector<std::uint8_t> samples = Ramp(dataLength);
    return sound::WriteWaveFile("TEMP.WAV", samples.data(), dataLength, error);
}

TEST(WaveFileWriter, OneFrameTelegramHeaderByteForByte) {
    ScopedWorkDirectory directory;
    // Starts at a value that is not success, so the check for 0 proves that the writer sets it.
    int error = -1;
    ASSERT_TRUE(WriteTempWav(2499, error));
    EXPECT_EQ(error, 0);
    const std::vector<std::uint8_t> file = ReadFileBytes("TEMP.WAV");
    ASSERT_EQ(file.size(), 2543u);
    const std::vector<std::uint8_t> header(file.begin(), file.begin() + 44);
    // The sizes are little-endian: E7 09 is 2535, the file's 2543 bytes less the first 8, and C3
    // 09 is the 2499 data bytes.
    const std::vector<std::uint8_t> expected = {
        0x52, 0x49, 0x46, 0x46, 0xE7, 0x09, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6D, 0x74,
        0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x44, 0xAC,
        0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x64, 0x61, 0x74, 0x61, 0xC3, 0x09, 0x00, 0x00};
    EXPECT_EQ(header, expected);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 44, file.end()), Ramp(2499));
}

// The RIFF size is the data length plus 36 and the file size the data length plus 44, for odd
// lengths too: 2499 gives 2535 and 2543, with no byte added to make the data even.
TEST(WaveFileWriter, SizesWithoutPadByte) {
    struct SizeCase {
        std::uint32_t dataLength;
        std::uint32_t riffSize;
        std::uintmax_t fileSize;
    };
    ScopedWorkDirectory directory;
    for (const SizeCase c : {SizeCase{2499, 2535, 2543}, SizeCase{4263, 4299, 4307},
                             SizeCase{46599, 46635, 46643}, SizeCase{44100, 44136, 44144}}) {
        int error = 0;
        ASSERT_TRUE(WriteTempWav(c.dataLength, error));
        const std::vector<std::uint8_t> file = ReadFileBytes("TEMP.WAV");
        EXPECT_EQ(file.size(), c.fileSize);
        // The bytes are promoted to int before the shifts. The largest size here, 46635, leaves
        // the top byte zero, so the sign bit is not reached.
        EXPECT_EQ(file[4] | file[5] << 8 | file[6] << 16 | file[7] << 24,
                  static_cast<int>(c.riffSize));
    }
}

TEST(WaveFileWriter, SmallFileOverLargerLeavesExactlyTheNewFile) {
    ScopedWorkDirectory directory;
    int error = 0;
    ASSERT_TRUE(WriteTempWav(46599, error));
    // If the old file were overwritten without being cut, its 46643 bytes would remain.
    ASSERT_TRUE(WriteTempWav(2499, error));
    EXPECT_EQ(fs::file_size("TEMP.WAV"), 2543u);
}

TEST(WaveFileWriter, EighteenPiecesEqualOnePiece) {
    ScopedWorkDirectory directory;
    const std::vector<std::uint8_t> samples = Ramp(44100);
    int error = 0;
    ASSERT_TRUE(sound::WriteWaveFile("one.wav", samples.data(), 44100, error));

    sound::WaveFileWriter writer("pieces.wav");
    ASSERT_TRUE(writer.Open(44100));
    std::size_t offset = 0;
    for (int i = 0; i < 18; ++i) {
        const std::size_t piece = i < 5 ? 3087 : 2205;
        writer.Append(samples.data() + offset, piece);
        offset += piece;
    }
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(ReadFileBytes("pieces.wav"), ReadFileBytes("one.wav"));
}

TEST(WaveFileWriter, ShortOfTheDeclaredLengthIsAFailure) {
    ScopedWorkDirectory directory;
    sound::WaveFileWriter writer("TEMP.WAV");
    ASSERT_TRUE(writer.Open(100));
    const std::vector<std::uint8_t> samples = Ramp(99);
    writer.Append(samples.data(), samples.size());
    EXPECT_FALSE(writer.Close());
}

TEST(WaveFileWriter, FileThatCannotBeCreated) {
    ScopedWorkDirectory directory;
    fs::create_directory("TEMP.WAV");  // a directory in the file's place
    int error = 0;
    EXPECT_FALSE(WriteTempWav(2499, error));
    EXPECT_NE(error, 0);
    EXPECT_TRUE(fs::is_directory("TEMP.WAV"));
}

#ifndef _WIN32
// A disk that fills up in the middle of the samples: the failure is the write's own.
TEST(WaveFileWriter, FullDiskIsDetected) {
    ScopedWorkDirectory directory;
    int error = 0;
    {
        // The limit lies past the 44 header bytes and short of the full 2543. The inner block
        // lifts it before the error is checked.
        const ScopedFileSizeLimit limit(1000);
        EXPECT_FALSE(WriteTempWav(2499, error));
    }
    EXPECT_EQ(error, EFBIG);
}
#endif

TEST(WaveFileReader, ReadsWhatTheWriterWrote) {
    ScopedWorkDirectory directory;
    int error = 0;
    ASSERT_TRUE(WriteTempWav(2499, error));
    const Result<sound::WaveContent> content = sound::ReadWaveFile("TEMP.WAV");
    ASSERT_TRUE(content) << content.error();
    EXPECT_EQ(content->channels, 1);
    EXPECT_EQ(content->samplesPerSecond, 44100u);
    EXPECT_EQ(content->bitsPerSample, 8);
    EXPECT_EQ(content->data, Ramp(2499));
}

// A data size of 0, as a streaming recorder writes before it knows the length, or one the
// file does not reach: the samples run to the end of the file.
TEST(WaveFileReader, ADataSizeOfZeroOrTooLargeRunsToTheEnd) {
    ScopedWorkDirectory directory;
    int error = 0;
    ASSERT_TRUE(WriteTempWav(1000, error));
    std::vector<std::uint8_t> bytes = ReadFileBytes("TEMP.WAV");
    for (const std::uint32_t declared : {0u, 5000u, 0xFFFFFFFFu}) {
        for (int i = 0; i < 4; ++i) bytes[40 + i] = static_cast<std::uint8_t>(declared >> (8 * i));
        const Result<sound::WaveContent> content = sound::ParseWaveFile(bytes);
        ASSERT_TRUE(content) << declared << ": " << content.error();
        EXPECT_EQ(content->data, Ramp(1000)) << declared;
    }
}

TEST(WaveFileReader, DirectoryOrMissingFileIsAnError) {
    ScopedWorkDirectory directory;
    fs::create_directory("TEMP.WAV");
    for (const char* name : {"TEMP.WAV", "missing.wav"}) {
        const Result<sound::WaveContent> content = sound::ReadWaveFile(name);
        ASSERT_FALSE(content);
        EXPECT_NE(content.error().find(name), std::string::npos) << content.error();
    }
}

TEST(WaveFileReader, RejectsWhatIsNoPcmWaveFile) {
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '},
        {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
        {'R', 'I', 'F', 'F', 28, 0, 0, 0, 'W', 'A', 'V',  'E',  'f', 'm',
         't', ' ', 16,  0,   0,  0, 3, 0, 1,   0,   0x44, 0xAC, 0,   0},
        {'R', 'I', 'F', 'F', 20,  0,   0,    0,    'W',  'A',
         'V', 'E', 'd', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const auto& bytes : bad) {
        const Result<sound::WaveContent> content = sound::ParseWaveFile(bytes);
        ASSERT_FALSE(content);
        EXPECT_FALSE(content.error().empty());
    }
}

}  // namespace

}  // namespace quorvel
