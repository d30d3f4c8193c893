// decode --exec on Windows, as an alarm system runs it: a program of the tests' own records
// what it gets for messages whose texts hold what cmd.exe or a shell would act on, and line
// breaks; arguments with blanks, quotes and backslashes arrive whole; a program that fails
// or hangs is reported; a batch file, which would run through cmd.exe, is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sound/wave_file_writer.h"
#include "tests/support/cli_in_process.h"
#include "tests/support/test_signals.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The recorder as Windows names it: the build gives its Unix path, which Wine shows on Z:.
std::string Recorder() {
    std::string path = std::string("Z:") + QUORVEL_EXEC_RECORDER;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

class ExecOnWindows : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir =
            fs::temp_directory_path() / ("quorvel-exec-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir / "got");
        // A short text and a pager call, one after the other in one recording.
        const std::string text = Path("text.wav");
        ASSERT_EQ(RunCli({"text", kFmsText, "-o", text}).exitCode, 0);
        std::string samples = ReadFile(text).substr(44);
        const std::vector<std::uint8_t> call = PagerCallSamples(1234567, 3, kPagerText);
        ASSERT_FALSE(call.empty());
        samples.append(call.begin(), call.end());
        int error = 0;
        ASSERT_TRUE(sound::WriteWaveFile(Path("traffic.wav"),
                                         reinterpret_cast<const std::uint8_t*>(samples.data()),
                                         static_cast<std::uint32_t>(samples.size()), error));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const char* name) const { return (m_dir / name).string(); }

    static constexpr const char* kFmsText = "a|b^%PATH%&\"x";
    static constexpr const char* kPagerText = "$(del x); & \"q\" %PATH%\r\nZeile 2";
    fs::path m_dir;
};

TEST_F(ExecOnWindows, TheProgramGetsEachMessageUnchangedAndItsArgumentsWhole) {
    const std::vector<std::string> args = {"two words", "say \"hi\"", "%PATH%", "C:\\dir\\",
                                           "a & b | c"};
    std::vector<std::string> command = {"decode",   "--json", "--exec",
                                        Recorder(), "record", Path("got")};
    command.insert(command.end(), args.begin(), args.end());
    command.insert(command.end(), {"--", Path("traffic.wav")});
    const CliRun decoded = RunCli(command);
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(decoded.err, "");

    std::vector<std::string> lines;
    std::istringstream printed(decoded.out);
    for (std::string line; std::getline(printed, line);) lines.push_back(line + "\n");
    ASSERT_EQ(lines.size(), 2u) << decoded.out;
    std::vector<std::string> inputs;
    std::vector<std::string> texts;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir / "got")) {
        const nlohmann::json got = nlohmann::json::parse(ReadFile(entry.path()));
        SCOPED_TRACE(got.dump());
        EXPECT_EQ(got.at("args").get<std::vector<std::string>>(), args);
        inputs.push_back(got.at("stdin").get<std::string>());
        texts.push_back(got.at("text").get<std::string>());
    }
    std::sort(lines.begin(), lines.end());
    std::sort(inputs.begin(), inputs.end());
    EXPECT_EQ(inputs, lines);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{kPagerText, kFmsText}));
}

TEST_F(ExecOnWindows, AProgramThatFailsOrHangsIsReportedAndABatchFileRefused) {
    const CliRun failed =
        RunCli({"decode", "--exec", Recorder(), "fail", "--", Path("traffic.wav")});
    EXPECT_EQ(failed.exitCode, 0);
    for (const char* at : {"0.000 s", "1.097 s"}) {
        EXPECT_NE(failed.err.find(std::string("for the message at ") + at +
                                  ": exit code 3; its output:\\x0Asiren controller not "
                                  "reachable"),
                  std::string::npos)
            << failed.err;
    }

    const CliRun hung = RunCli({"decode", "--exec", Recorder(), "hang", "--", "--exec-timeout",
                                "0.5", Path("traffic.wav")});
    EXPECT_EQ(hung.exitCode, 0);
    std::size_t ended = 0;
    for (std::size_t at = 0;
         (at = hung.err.find("ran past 0.5 s and was ended", at)) != std::string::npos; ++at)
        ++ended;
    EXPECT_EQ(ended, 2u) << hung.err;

    std::ofstream(Path("alarm.bat")) << "@echo off\r\necho ran > " << Path("ran.txt") << "\r\n";
    const CliRun batch = RunCli({"decode", "--exec", Path("alarm.bat"), "--", Path("traffic.wav")});
    EXPECT_NE(batch.err.find("cannot start: a batch file runs through cmd.exe"), std::string::npos)
        << batch.err;
    EXPECT_FALSE(fs::exists(Path("ran.txt")));
}

// A bare name is looked for in PATH only: a program of that name in the working folder is not
// run, as anyone who can write there could have put it.
TEST_F(ExecOnWindows, ABareNameIsNeverTakenFromTheWorkingFolder) {
    fs::copy_file(QUORVEL_EXEC_RECORDER, m_dir / "alarmprogram.exe");
    const fs::path before = fs::current_path();
    fs::current_path(m_dir);
    const CliRun bare = RunCli(
        {"decode", "--exec", "alarmprogram", "record", Path("got"), "--", Path("traffic.wav")});
    fs::current_path(before);
    EXPECT_NE(bare.err.find("cannot start"), std::string::npos) << bare.err;
    EXPECT_TRUE(fs::is_empty(m_dir / "got"));
}

}  // namespace

}  // namespace quorvel
