// The sound file is replaced whole or not at all: links are replaced rather than followed,
// a failed write leaves the earlier file as it was, and pieces of files whose writer died
// are cleared away, but nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "replacing_file.h"
#include "test_support.h"
#include "wave_file_writer.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kEarlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};

void PutFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

#ifndef _WIN32
std::vector<std::uint8_t> WriteSignal(std::uint32_t length, int& error) {
    std::vector<std::uint8_t> samples(length, 0x55);
    std::vector<std::uint8_t> written;
    WriteWaveFile("TEMP.WAV", samples.data(), length, error, &written);
    return written;
}

struct LinkCase {
    const char* name;
    // Makes TEMP.WAV a link; returns the file the link reaches, which must stay as it was.
    fs::path (*make)();
    bool targetExists;
};

const LinkCase kLinkCases[] = {
    {"SymbolicLinkToAFile",
     [] {
         PutFile("victim", kEarlier);
         fs::create_symlink("victim", "TEMP.WAV");
         return fs::path("victim");
     },
     true},
    {"DanglingSymbolicLink",
     [] {
         fs::create_symlink("absent", "TEMP.WAV");
         return fs::path("absent");
     },
     false},
    {"HardLink",
     [] {
         PutFile("victim", kEarlier);
         fs::create_hard_link("victim", "TEMP.WAV");
         return fs::path("victim");
     },
     true},
    {"SymbolicLinkToADevice",
     [] {
         fs::create_symlink("/dev/full", "TEMP.WAV");
         return fs::path("/dev/full");
     },
     true},
};

class LinkNamedTempWav : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkNamedTempWav, IsReplacedNotFollowed) {
    ScopedWorkDirectory directory;
    const fs::path reached = GetParam().make();
    int error = 0;
    const std::vector<std::uint8_t> written = WriteSignal(2499, error);
    ASSERT_EQ(error, 0) << std::strerror(error);

    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("TEMP.WAV")));
    EXPECT_EQ(ReadFileBytes("TEMP.WAV"), written);
    EXPECT_EQ(written.size(), 2543u);
    EXPECT_EQ(fs::exists(reached), GetParam().targetExists);
    if (GetParam().targetExists && reached.is_relative()) {
        EXPECT_EQ(ReadFileBytes(reached), kEarlier);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, LinkNamedTempWav, testing::ValuesIn(kLinkCases), CaseName());
#endif

// Each way a write can fail: the earlier file stays, byte for byte, and it is all that is
// left in the directory.
TEST(ReplacingFile, FailedWriteLeavesTheEarlierFileAndNothingElse) {
    struct FailCase {
        const char* what;
        bool (*write)();  // true when the file was written after all
    };
    const FailCase cases[] = {
#ifndef _WIN32
        {"disk full within the header",
         [] {
             const ScopedFileSizeLimit limit(20);
             int error = 0;
             WriteSignal(2499, error);
             return error == 0;
         }},
        {"disk full within the samples",
         [] {
             const ScopedFileSizeLimit limit(1500);
             int error = 0;
             WriteSignal(2499, error);
             return error == 0;
         }},
#endif
        {"fewer samples than declared",
         [] {
             WaveFileWriter writer("TEMP.WAV");
             const std::uint8_t samples[10] = {};
             writer.Open(11);
             writer.Append(samples, 10);
             return writer.Close();
         }},
        {"given up before the commit",
         [] {
             ReplacingFile abandoned("TEMP.WAV");
             return !(abandoned.Create() && abandoned.Write(kEarlier.data(), 3));
         }},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedWorkDirectory directory;
        PutFile("TEMP.WAV", kEarlier);
        EXPECT_FALSE(c.write());
        EXPECT_EQ(ReadFileBytes("TEMP.WAV"), kEarlier);
        EXPECT_EQ(DirectoryListing(), std::vector<std::string>{"TEMP.WAV"});
    }
}

#ifndef _WIN32
// A process id that no process has now: a child that has ended and been reaped.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// A writer killed in the middle leaves its piece; the next writer of the same file clears
// it away, and only pieces of that file whose writer has ended.
TEST(ReplacingFile, NextWriterClearsOnlyPiecesOfEndedWriters) {
    ScopedWorkDirectory directory;
    const pid_t killed = fork();
    if (killed == 0) {
        WaveFileWriter writer("TEMP.WAV");
        writer.Open(1000);
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(killed, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string killedPiece = "TEMP.WAV." + std::to_string(killed) + "-0.part";
    ASSERT_TRUE(fs::exists(killedPiece));

    const std::string ended = std::to_string(EndedProcess());
    const std::vector<std::string> kept = {
        "OTHER.WAV." + ended + "-0.part",    // another file's
        "TEMP.WAV.1-0.part",                 // a running writer's (init never ends)
        "TEMP.WAV." + ended + "-0.partial",  // not our pattern
        "TEMP.WAV." + ended + "-x.part",     //
        "TEMP.WAV.-0.part",                  //
        "XTEMP.WAV." + ended + "-0.part",    //
        "TEMP.WAV.bak",
    };
    for (const std::string& name : kept) PutFile(name, kEarlier);
    PutFile("TEMP.WAV." + ended + "-7.part", kEarlier);

    int error = 0;
    const std::vector<std::uint8_t> written = WriteSignal(10, error);
    ASSERT_EQ(error, 0);
    std::vector<std::string> expected = kept;
    expected.push_back("TEMP.WAV");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DirectoryListing(), expected);
    EXPECT_EQ(ReadFileBytes("TEMP.WAV"), written);
}
#endif

// An existing file that may not be written is a failure, as when it was opened for
// writing; a directory in its place is one for everyone.
TEST(ReplacingFile, TargetThatMayNotBeWrittenStaysAFailure) {
    ScopedWorkDirectory directory;
    fs::create_directory("TEMP.WAV");
    ReplacingFile file("TEMP.WAV");
    EXPECT_FALSE(file.Create());
    EXPECT_EQ(file.Error(), EISDIR);
    EXPECT_EQ(DirectoryListing(), std::vector<std::string>{"TEMP.WAV"});
}

}  // namespace
