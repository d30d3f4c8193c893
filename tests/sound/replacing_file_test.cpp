// The sound file is replaced whole or not at all: links are replaced rather than followed,
// a failed write leaves the earlier file as it was, and pieces of files whose writer died
// are cleared away, but nothing else. Devices, pipes and sockets are written through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "sound/replacing_file.h"
#include "sound/wave_file_writer.h"
#include "tests/support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#endif

namespace quorvel {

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
    sound::WriteWaveFile("TEMP.WAV", samples.data(), length, error, &written);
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

// Everything read from `fd` until its writer closes it.
std::vector<std::uint8_t> ReadToEnd(int fd) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t piece[4096];
    ssize_t got = 0;
    while ((got = read(fd, piece, sizeof piece)) > 0) bytes.insert(bytes.end(), piece, piece + got);
    close(fd);
    return bytes;
}

std::future<std::vector<std::uint8_t>> ReadFifo(const char* name) {
    return std::async(std::launch::async, [name] { return ReadToEnd(open(name, O_RDONLY)); });
}

std::future<std::vector<std::uint8_t>> ListenOn(const char* name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, name);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    return std::async(std::launch::async, [listener] {
        const int connection = accept(listener, nullptr, nullptr);
        close(listener);
        return ReadToEnd(connection);
    });
}

struct SpecialCase {
    const char* name;
    bool needsRoot;  // a device node of its own
    // Makes TEMP.WAV (or what it links to); returns what reads the bytes, or nothing.
    std::future<std::vector<std::uint8_t>> (*make)();
    fs::file_type stays;  // what TEMP.WAV is afterwards, followed through links
};

const SpecialCase kSpecialCases[] = {
    {"Fifo", false,
     [] {
         mkfifo("TEMP.WAV", 0600);
         return ReadFifo("TEMP.WAV");
     },
     fs::file_type::fifo},
    {"LinkToAFifo", false,
     [] {
         mkfifo("pipe", 0600);
         fs::create_symlink("pipe", "TEMP.WAV");
         return ReadFifo("pipe");
     },
     fs::file_type::fifo},
    {"Socket", false, [] { return ListenOn("TEMP.WAV"); }, fs::file_type::socket},
    {"NullDevice", true,
     [] {
         mknod("TEMP.WAV", S_IFCHR | 0600, makedev(1, 3));
         return std::future<std::vector<std::uint8_t>>();
     },
     fs::file_type::character},
};

class SpecialFileNamedTempWav : public testing::TestWithParam<SpecialCase> {};

// Nothing is renamed over a device, a pipe or a socket: the bytes go through it, in one pass,
// to whoever reads it, and it stays what it was.
TEST_P(SpecialFileNamedTempWav, IsWrittenThrough) {
    if (GetParam().needsRoot && geteuid() != 0) GTEST_SKIP() << "mknod needs root";
    ScopedWorkDirectory directory;
    auto reader = GetParam().make();
    int error = 0;
    const std::vector<std::uint8_t> written = WriteSignal(2499, error);
    ASSERT_EQ(error, 0) << std::strerror(error);
    EXPECT_EQ(written.size(), 2543u);
    if (reader.valid()) {
        EXPECT_EQ(reader.get(), written);
    }
    EXPECT_EQ(fs::status("TEMP.WAV").type(), GetParam().stays);
    for (const std::string& name : DirectoryListing()) {
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileNamedTempWav, testing::ValuesIn(kSpecialCases),
                         CaseName());

// A device that refuses the bytes is a failure, and stays the device it was.
TEST(ReplacingFile, FullDeviceFailsAndStays) {
    if (geteuid() != 0) GTEST_SKIP() << "mknod needs root";
    ScopedWorkDirectory directory;
    ASSERT_EQ(mknod("TEMP.WAV", S_IFCHR | 0600, makedev(1, 7)), 0);
    int error = 0;
    WriteSignal(2499, error);
    EXPECT_EQ(error, ENOSPC);
    EXPECT_EQ(fs::symlink_status("TEMP.WAV").type(), fs::file_type::character);
}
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
             sound::WaveFileWriter writer("TEMP.WAV");
             const std::uint8_t samples[10] = {};
             writer.Open(11);
             writer.Append(samples, 10);
             return writer.Close();
         }},
        {"given up before the commit",
         [] {
             sound::ReplacingFile abandoned("TEMP.WAV");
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

// A writer killed in the middle leaves its piece; a later writer of the same file clears it
// away once it is provably stale: its writer ended on this machine, or nobody wrote it for a
// minute. Pieces of writers elsewhere (another PID namespace, another machine), of other
// files, and names of other patterns are left alone.
TEST(ReplacingFile, LaterWriterClearsOnlyStalePieces) {
    ScopedWorkDirectory directory;
    const pid_t killed = fork();
    if (killed == 0) {
        sound::WaveFileWriter writer("TEMP.WAV");
        writer.Open(1000);
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(killed, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The one piece it left (its count of parts is the one it inherited).
    const std::vector<std::string> left = DirectoryListing();
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(left[0].rfind("TEMP.WAV." + std::to_string(killed) + "-", 0), 0u) << left[0];

    const pid_t endedProcess = EndedProcess();
    const std::string ended = std::to_string(endedProcess);
    const std::vector<std::string> kept = {
        sound::ReplacingFilePartName("OTHER.WAV", endedProcess, 0),  // another file's
        sound::ReplacingFilePartName("TEMP.WAV", 1, 0),              // a running writer's
        "TEMP.WAV." + ended + "-0-0badf00d.part",                    // a writer's elsewhere
        "TEMP.WAV." + ended + "-0.part",                             // an older writer's
        "TEMP.WAV.4294967296-0.part",                                // a number beyond 32 bits
        "TEMP.WAV.99999999999999999999999-0.part",                   // beyond any number
        "TEMP.WAV." + ended + "-0.partial",                          // not our pattern
        "TEMP.WAV." + ended + "-x.part",                             //
        "TEMP.WAV.-0.part",                                          //
        "XTEMP.WAV." + ended + "-0.part",                            //
        "TEMP.WAV.bak",
    };
    for (const std::string& name : kept) PutFile(name, kEarlier);
    PutFile(sound::ReplacingFilePartName("TEMP.WAV", endedProcess, 7), kEarlier);
    // Unwritten for two minutes: stale, whoever wrote them.
    const std::vector<std::string> abandoned = {
        "TEMP.WAV.1-1-0badf00d.part",
        "TEMP.WAV.4294967296-1.part",
        sound::ReplacingFilePartName("TEMP.WAV", 1, 1),
    };
    for (const std::string& name : abandoned) {
        PutFile(name, kEarlier);
        fs::last_write_time(name, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    }

    int error = 0;
    const std::vector<std::uint8_t> written = WriteSignal(10, error);
    ASSERT_EQ(error, 0);
    std::vector<std::string> expected = kept;
    expected.push_back("TEMP.WAV");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DirectoryListing(), expected);
    EXPECT_EQ(ReadFileBytes("TEMP.WAV"), written);
}

// A target whose name is as long as the file system allows is written: its part's name is
// shortened to fit, and its stale parts are still found.
TEST(ReplacingFile, LongestNameIsWritten) {
    ScopedWorkDirectory directory;
    for (const std::size_t length : {200u, 241u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string target = std::string(length - 4, 'a') + ".wav";
        const std::string stale = sound::ReplacingFilePartName(target, EndedProcess(), 0);
        EXPECT_LE(stale.size(), 255u);
        PutFile(stale, kEarlier);
        std::vector<std::uint8_t> samples(10, 0x55);
        std::vector<std::uint8_t> written;
        int error = 0;
        EXPECT_TRUE(sound::WriteWaveFile(target, samples.data(), 10, error, &written))
            << std::strerror(error);
        EXPECT_EQ(ReadFileBytes(target), written);
        EXPECT_EQ(DirectoryListing(), std::vector<std::string>{target});
        fs::remove(target);
    }
}
#endif

#ifdef _WIN32
// Device names are written as the devices they name, in any folder and with any extension;
// no file of that name appears and nothing is left.
TEST(ReplacingFile, DeviceNamesAreWrittenAsDevices) {
    ScopedWorkDirectory directory;
    for (const char* name : {"NUL", "nul", "NUL.wav", ".\\nul"}) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> samples(2499, 0x80);
        int error = 0;
        EXPECT_TRUE(sound::WriteWaveFile(name, samples.data(), 2499, error))
            << sound::FileErrorText(error);
        EXPECT_EQ(DirectoryListing(), std::vector<std::string>{});
    }
}

// Another program holds the target open: one that lets others write it (an editor with the
// file loaded) gets the new bytes in place after a short wait; one that lets nobody write
// it leaves it as it was, and the error names the hold.
TEST(ReplacingFile, TargetHeldOpenByAnotherProgram) {
    struct HoldCase {
        const char* what;
        DWORD share;
        bool written;
    };
    const HoldCase cases[] = {
        {"others may write", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"others may only read", FILE_SHARE_READ, false},
        {"nobody else", 0, false},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedWorkDirectory directory;
        PutFile("TEMP.WAV", kEarlier);
        HANDLE hold = CreateFileA("TEMP.WAV", GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(hold, INVALID_HANDLE_VALUE);
        std::vector<std::uint8_t> samples(2499, 0x55);
        std::vector<std::uint8_t> written;
        int error = 0;
        const bool done = sound::WriteWaveFile("TEMP.WAV", samples.data(), 2499, error, &written);
        CloseHandle(hold);
        EXPECT_EQ(done, c.written) << sound::FileErrorText(error);
        EXPECT_EQ(ReadFileBytes("TEMP.WAV"), c.written ? written : kEarlier);
        if (!c.written) {
            EXPECT_EQ(error, sound::kErrorHeldByAnotherProgram);
        }
        EXPECT_EQ(DirectoryListing(), std::vector<std::string>{"TEMP.WAV"});
    }
}
#endif

// An existing file that may not be written is a failure, as when it was opened for
// writing; a directory in its place is one for everyone.
TEST(ReplacingFile, TargetThatMayNotBeWrittenStaysAFailure) {
    ScopedWorkDirectory directory;
    fs::create_directory("TEMP.WAV");
    sound::ReplacingFile file("TEMP.WAV");
    EXPECT_FALSE(file.Create());
    EXPECT_EQ(file.Error(), EISDIR);
    EXPECT_EQ(DirectoryListing(), std::vector<std::string>{"TEMP.WAV"});
}

}  // namespace

}  // namespace quorvel
