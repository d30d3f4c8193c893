// quorvel-cli pocsag writes the transmission; quorvel-cli decode reads it back.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "receive/streaming_decoder.h"
#include "samples/pocsag_baseband.h"
#include "sound/wave_file_writer.h"
#include "telegram/pocsag_codeword.h"
#include "tests/pocsag/pocsag_signals.h"
#include "tests/support/cli_in_process.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

using Type = messages::PocsagMessageType;

std::vector<std::uint8_t> WaveFile(const std::vector<std::uint32_t>& codewords,
                                   const samples::PocsagBaseband& baseband) {
    const auto samples = samples::RenderPocsagBaseband(codewords, baseband);
    EXPECT_TRUE(samples);
    int error = 0;
    sound::WriteWaveFile("expected.wav", samples->data(),
                         static_cast<std::uint32_t>(samples->size()), error, nullptr,
                         baseband.samplesPerSecond);
    EXPECT_EQ(error, 0);
    return ReadFileBytes("expected.wav");
}

TEST(PocsagCommand, WritesTheCallsGivenAsTheBaseband) {
    struct Case {
        std::vector<std::string> args;
        std::vector<messages::PocsagCall> calls;
        samples::PocsagBaseband baseband;
    };
    const Case cases[] = {
        {{"1234567C", "Probealarm", "--rate", "1200"},
         {{1234567, 2, Type::kAlphanumeric, "Probealarm"}},
         {1200, 44100, false}},
        {{"0", "--rate", "512"}, {{0, 0, Type::kAlphanumeric, ""}}, {512, 44100, false}},
        {{"2097151D", "--rate", "2400", "--tone-only", "--invert", "--sample-rate", "22050"},
         {{2097151, 3, Type::kToneOnly, ""}},
         {2400, 22050, true}},
        {{"17B", "0815 U", "--numeric", "--rate", "512", "--next", "18A=112", "--next", "19D",
          "--next", "20C="},
         {{17, 1, Type::kNumeric, "0815 U"},
          {18, 0, Type::kNumeric, "112"},
          {19, 3, Type::kToneOnly, ""},
          {20, 2, Type::kNumeric, ""}},
         {512, 44100, false}},
        {{"5",
          "\xC3\x9C"
          "bung=Test",
          "--rate", "1200", "--next", "6B=x=y"},
         {{5, 0, Type::kAlphanumeric,
           "\xC3\x9C"
           "bung=Test"},
          {6, 1, Type::kAlphanumeric, "x=y"}},
         {1200, 44100, false}},
    };
    ScopedWorkDirectory directory;
    for (const Case& c : cases) {
        std::vector<std::string> args{"pocsag"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", "cli.wav"});
        const CliRun result = RunCli(args);
        ASSERT_EQ(result.exitCode, 0) << c.args[0] << ": " << result.err;
        EXPECT_EQ(ReadFileBytes("cli.wav"), WaveFile(PocsagCodewords(c.calls), c.baseband))
            << c.args[0];
    }
}

TEST(PocsagCommand, DecodePrintsEachCallAsTextAndJson) {
    ScopedWorkDirectory directory;
    ASSERT_EQ(RunCli({"pocsag", "1234567C",
                      "B3 Stra\xC3\x9F"
                      "e \"7\"",
                      "--rate", "1200", "--next", "1234560", "-o", "a.wav"})
                  .exitCode,
              0);
    CliRun result = RunCli({"decode", "a.wav"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out,
              "0.880 s  POCSAG 1200  RIC 1234567C  alphanumeric \"B3 Stra\xC3\x9F"
              "e \\\"7\\\"\"\n"
              "1.413 s  POCSAG 1200  RIC 1234560A  tone-only\n");

    ASSERT_EQ(
        RunCli({"pocsag", "8D", "110", "--numeric", "--invert", "--rate", "512", "-o", "b.wav"})
            .exitCode,
        0);
    result = RunCli({"decode", "--json", "b.wav"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out,
              "{\"type\":\"pocsag\",\"time\":1.188,\"bit_rate\":512,\"inverted\":true,"
              "\"ric\":8,\"function\":\"D\",\"message_type\":\"numeric\",\"text\":\"110\","
              "\"codeword_errors\":[0,0],\"valid\":true}\n");

    // Read as the pager is programmed: the text as digits, the digits as text; no other type.
    result = RunCli({"decode", "--pocsag-type", "numeric", "a.wav"});
    EXPECT_NE(result.out.find("RIC 1234567C  numeric \""), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("RIC 1234560A  tone-only"), std::string::npos) << result.out;
    result = RunCli({"decode", "--pocsag-type", "alpha", "b.wav"});
    EXPECT_NE(result.out.find("RIC 8D  alphanumeric"), std::string::npos) << result.out;
    EXPECT_EQ(RunCli({"decode", "--pocsag-type", "text", "b.wav"}).exitCode, 2);
}

TEST(PocsagCommand, DecodeInTheFieldDecodersLines) {
    ScopedWorkDirectory directory;
    ASSERT_EQ(RunCli({"pocsag", "8D",
                      "Stra\xC3\x9F"
                      "e",
                      "--rate", "2400", "--next", "1234567", "--next", "2097151B=x", "-o", "a.wav"})
                  .exitCode,
              0);
    ASSERT_EQ(
        RunCli({"pocsag", "16C", "0815", "--numeric", "--rate", "512", "-o", "b.wav"}).exitCode, 0);
    // As multimon-ng 1.2.0 printed them: every character with the fill, ß as the ~ in its place
    // by default, in UTF-8 with -C DE; the digits' fill of spaces.
    EXPECT_EQ(RunCli({"decode", "--format", "multimon", "a.wav"}).out,
              "POCSAG2400: Address:       8  Function: 3  Alpha:   Stra~e<EOT><EOT>\n"
              "POCSAG2400: Address: 1234567  Function: 0 \n"
              "POCSAG2400: Address: 2097151  Function: 1  Alpha:   x<EOT>\n");
    EXPECT_EQ(RunCli({"decode", "--format", "multimon", "--multimon-charset", "de", "a.wav"}).out,
              "POCSAG2400: Address:       8  Function: 3  Alpha:   Stra\xC3\x9F"
              "e<EOT><EOT>\n"
              "POCSAG2400: Address: 1234567  Function: 0 \n"
              "POCSAG2400: Address: 2097151  Function: 1  Alpha:   x<EOT>\n");
    EXPECT_EQ(RunCli({"decode", "--format", "multimon", "b.wav"}).out,
              "POCSAG512: Address:      16  Function: 2  Numeric: 0815 \n");
    const CliRun lonely = RunCli({"decode", "--multimon-charset", "DE", "a.wav"});
    EXPECT_EQ(lonely.exitCode, 2);
    EXPECT_NE(lonely.err.find("--multimon-charset needs --format multimon"), std::string::npos)
        << lonely.err;
}

TEST(PocsagCommand, DecodeShowsTheCorrectedBitsAndWhatBrokeOff) {
    ScopedWorkDirectory directory;
    std::vector<std::uint32_t> codewords =
        PocsagCodewords({{3, 1, Type::kAlphanumeric, "Einsatz"}, {4, 0, Type::kNumeric, "12"}});
    codewords[7] ^= 0x00010001;   // the address of the first call: 2 bits
    codewords[8] ^= 0x40000000;   // its first message codeword: 1 bit
    codewords[27] ^= 0x00000007;  // the second call's message, in the next batch: 3 bits
    const auto samples = samples::RenderPocsagBaseband(codewords, {2400, 48000, false});
    int error = 0;
    ASSERT_TRUE(sound::WriteWaveFile("errors.wav", samples->data(),
                                     static_cast<std::uint32_t>(samples->size()), error, nullptr,
                                     48000));
    const CliRun json = RunCli({"decode", "--json", "errors.wav"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_NE(json.out.find("\"ric\":3,\"function\":\"B\",\"message_type\":\"alphanumeric\","
                            "\"text\":\"Einsatz\",\"codeword_errors\":[2,1,0,0],\"valid\":true}\n"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"ric\":4,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"codeword_errors\":[0],\"valid\":false}\n"), std::string::npos)
        << json.out;
    const CliRun text = RunCli({"decode", "errors.wav"});
    EXPECT_NE(text.out.find("\"Einsatz\"  corrected 3 bits\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("INCOMPLETE"), std::string::npos) << text.out;
}

// In the streaming decode a call comes out while the input goes on, as soon as no earlier
// message of any kind can still follow.
TEST(PocsagCommand, StreamingDecodeHandsOutACallWhileTheInputGoesOn) {
    const std::vector<messages::PocsagCall> calls{{1234567, 2, Type::kAlphanumeric, "Probealarm"}};
    std::vector<float> audio = PocsagAudio(PocsagCodewords(calls), 1200, 22050, false);
    const std::size_t end = audio.size();
    audio.resize(end + 22050, 0.0f);
    receive::StreamingDecoder decoder(22050);
    std::size_t fed = 0;
    std::vector<messages::DecodedMessage> messages;
    while (messages.empty() && fed < audio.size()) {
        const std::size_t chunk = std::min<std::size_t>(1000, audio.size() - fed);
        decoder.Feed(std::span<const float>(audio).subspan(fed, chunk));
        fed += chunk;
        messages = decoder.TakeMessages();
    }
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<messages::PocsagMessage>(messages[0]));
    EXPECT_EQ(std::get<messages::PocsagMessage>(messages[0]).text, "Probealarm");
    // Within half a second of the end of the transmission.
    EXPECT_LT(fed, end + 22050 / 2);
}

TEST(PocsagCommand, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"pocsag", "--rate", "512"},
        {"pocsag", "2097152", "--rate", "512"},
        {"pocsag", "12345678", "--rate", "512"},
        {"pocsag", "12E", "--rate", "512"},
        {"pocsag", "12a", "--rate", "512"},
        {"pocsag", "A", "--rate", "512"},
        {"pocsag", "-5", "--rate", "512"},
        {"pocsag", "12"},
        {"pocsag", "12", "--rate", "1000"},
        {"pocsag", "12", "--rate", "512", "--sample-rate", "4000"},
        {"pocsag", "12", "--rate", "512", "--sample-rate", "22050.5"},
        {"pocsag", "12", "--rate", "512", "--sample-rate", "+22050"},
        {"pocsag", "12", "--rate", "512", "--numeric", "--tone-only"},
        {"pocsag", "12", "x", "--rate", "512", "--tone-only"},
        {"pocsag", "12", "1.5", "--rate", "512", "--numeric"},
        {"pocsag", "12", "a[b", "--rate", "512"},
        {"pocsag", "12", "--rate", "512", "--next", "x=1"},
        {"pocsag", "12", "--rate", "512", "--next", "3=x", "--tone-only"},
        {"pocsag", "12", "--rate", "512", "--play"},
        {"pocsag", "12", "--rate", "512", "-o", "-", "--play"},
        {"pocsag", "12", "--rate", "512", "--twist", "3"},
        {"pocsag", "12", "--rate", "512", "--sync-ones", "20"},
        {"pocsag", "12", "--rate", "512", "--sweep", "twist=0:6:3"},
        {"pocsag", "12", "--rate", "512", "--sweep", "sync-ones=4:8:2"},
        {"pocsag", "12", "--rate", "512", "--flip-bits", "545"},
        {"pocsag", "12", "--rate", "512", "--offset", "10.5"},
        {"pocsag", "12", "--rate", "512", "--snr-seed", "3"},
        {"pocsag", "12", "--rate", "512", "--sweep", "level=-10:0:5", "--level", "-3"},
    };
    ScopedWorkDirectory directory;
    for (const std::vector<std::string>& args : cases) {
        std::string shown;
        for (const std::string& arg : args) shown += arg + " ";
        const CliRun result = RunCli(args);
        EXPECT_EQ(result.exitCode, 2) << shown;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << shown << result.err;
        EXPECT_TRUE(result.out.empty()) << shown;
        EXPECT_FALSE(std::filesystem::exists("TEMP.WAV")) << shown;
    }
}

}  // namespace

}  // namespace quorvel
