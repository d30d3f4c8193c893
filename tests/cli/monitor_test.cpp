// decode as a monitor of many channels, as users run it: every channel of a 4-channel WAVE
// file and of a 4-channel raw stream, each with other traffic, every message on its own
// channel's label; FMS handshakes paired on each channel apart; and a "Standard" call
// collapsed into one event with its count.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "sound/wave_file_writer.h"
#include "tests/support/test_signals.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

bool Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Cli() { return std::string("'") + QUORVEL_CLI_PATH + "'"; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The traffic of each channel: a status, a five-tone call laid out as on air (sent twice),
// a short text and a pager call.
class MonitorChannels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Shell(Cli() + " status 2 -o 1.wav && " + Cli() +
                          " alarm 123 --call -o 2.wav && " + Cli() + " text Hallo -o 3.wav && " +
                          Cli() + " pocsag 1234567 Brand --rate 1200 -o 4.wav"));
        ASSERT_TRUE(Shell("sox -M 1.wav 2.wav 3.wav 4.wav -b 16 four.wav"));
    }
    ScopedWorkDirectory directory;
};

// What each channel carries, as the start of the text after its time.
struct Expected {
    const char* label;
    const char* message;
};
constexpr Expected kTraffic[] = {
    {"1", "FMS status 2 (Bereit Wache)"},
    {"north", "ZVEI1 71123  tones 71R23"},
    {"north", "ZVEI1 71123  tones 71R23"},
    {"3", "FMS short text \"Hallo\""},
    {"Wache 4", "POCSAG 1200  RIC 1234567A  alphanumeric \"Brand\""},
};

void ExpectEveryMessageOnItsLabel(const std::string& output) {
    const std::vector<std::string> lines = Lines(output);
    ASSERT_EQ(lines.size(), std::size(kTraffic)) << output;
    for (const Expected& expected : kTraffic) {
        SCOPED_TRACE(expected.message);
        const std::string start = std::string("[") + expected.label + "] ";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(start, 0) == 0 &&
                   line.find(" s  " + std::string(expected.message)) != std::string::npos;
        })) << output;
    }
}

TEST_F(MonitorChannels, EveryChannelOfAWaveFileAndARawStreamOnItsOwnLabel) {
    const std::string channels = " --channels '1,2=north,3,4=Wache 4' ";
    ASSERT_TRUE(Shell(Cli() + " decode" + channels + "four.wav >wave.out 2>wave.err"))
        << ReadText("wave.err");
    ExpectEveryMessageOnItsLabel(ReadText("wave.out"));

    ASSERT_TRUE(Shell("sox four.wav -t raw - | " + Cli() + " decode --raw --rate 44100 " +
                      "--raw-channels 4" + channels + "- >raw.out 2>raw.err"))
        << ReadText("raw.err");
    EXPECT_EQ(ReadText("raw.out"), ReadText("wave.out"));

    // Without --channels the first channel alone, as ever, without a label.
    ASSERT_TRUE(Shell(Cli() + " decode four.wav >first.out"));
    EXPECT_EQ(ReadText("first.out").rfind("0.000 s  FMS status 2 (Bereit Wache)", 0), 0u);
    EXPECT_EQ(Lines(ReadText("first.out")).size(), 1u);

    // In JSON the label is the member "channel"; "all" numbers every channel.
    ASSERT_TRUE(Shell(Cli() + " decode --channels all --json four.wav >json.out"));
    std::vector<std::string> labels;
    for (const std::string& line : Lines(ReadText("json.out")))
        labels.push_back(nlohmann::json::parse(line).at("channel").get<std::string>());
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "2", "3", "4"}));
}

TEST_F(MonitorChannels, AChannelTheInputLacksIsOneLineAndExitOne) {
    EXPECT_FALSE(Shell(Cli() + " decode --channels 1,5 four.wav >lack.out 2>lack.err"));
    EXPECT_EQ(ReadText("lack.err"), "quorvel-cli: four.wav: has 4 channels, no channel 5\n");
    EXPECT_EQ(ReadText("lack.out"), "");
}

// "Standard" sends the call twice: with --collapse one event, printed when first heard,
// then its count of 2; without it, both calls as ever.
TEST_F(MonitorChannels, CollapseTurnsAStandardCallIntoOneEventWithACountOfTwo) {
    ASSERT_TRUE(Shell(Cli() + " decode --collapse 10 --json 2.wav >collapsed.out"));
    const std::vector<std::string> lines = Lines(ReadText("collapsed.out"));
    ASSERT_EQ(lines.size(), 2u) << ReadText("collapsed.out");
    const nlohmann::json event = nlohmann::json::parse(lines[0]);
    const nlohmann::json count = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(event.at("digits"), "71123");
    EXPECT_FALSE(event.contains("count"));
    EXPECT_EQ(count.at("digits"), "71123");
    EXPECT_EQ(count.at("count"), 2);
    EXPECT_EQ(count.at("time"), event.at("time"));

    ASSERT_TRUE(Shell(Cli() + " decode --collapse 10 --channels 2=north four.wav >text.out"));
    const std::string text = ReadText("text.out");
    EXPECT_EQ(Lines(text).size(), 2u) << text;
    EXPECT_NE(text.find("[north] 0.600 s  ZVEI1 71123  tones 71R23  heard 2 times\n"),
              std::string::npos)
        << text;

    ASSERT_TRUE(Shell(Cli() + " decode 2.wav >plain.out"));
    EXPECT_EQ(Lines(ReadText("plain.out")).size(), 2u);
}

// Line breaks in a text reach an alarm program unchanged, JSON-escaped on its standard input
// and as they are in its environment, and are escaped on the text line, so that a text
// cannot make a line of its own.
TEST(MonitorTexts, LineBreaksReachTheAlarmProgramUnchangedAndAreEscapedOnTheLine) {
    ScopedWorkDirectory directory;
    const std::string text = "Einsatz\nB3 Wohnhaus\r\nHauptstr. 1";
    const std::vector<std::uint8_t> call = PagerCallSamples(1234567, 3, text);
    ASSERT_FALSE(call.empty());
    int error = 0;
    ASSERT_TRUE(sound::WriteWaveFile("call.wav", call.data(),
                                     static_cast<std::uint32_t>(call.size()), error));
    std::ofstream("record.sh")
        << "#!/bin/sh\ncat >got.json\nprintf %s \"$QUORVEL_TEXT\" >got.text\n";
    ASSERT_TRUE(Shell("chmod +x record.sh"));
    ASSERT_TRUE(Shell(Cli() +
                      " decode --pocsag-type alpha --exec ./record.sh -- call.wav >text.out "
                      "2>text.err"))
        << ReadText("text.err");
    EXPECT_EQ(ReadText("got.text"), text);
    const nlohmann::json json = nlohmann::json::parse(ReadText("got.json"));
    EXPECT_EQ(json.at("text"), text);
    EXPECT_NE(ReadText("got.json").find("Einsatz\\nB3 Wohnhaus\\r\\nHauptstr. 1"),
              std::string::npos);
    const std::vector<std::string> lines = Lines(ReadText("text.out"));
    ASSERT_EQ(lines.size(), 1u) << ReadText("text.out");
    EXPECT_NE(ReadText("text.out")
                  .find("RIC 1234567D  alphanumeric \"Einsatz\\nB3 Wohnhaus\\r\\nHauptstr. 1\"\n"),
              std::string::npos)
        << lines[0];
}

// Two channels carry the same vehicle's status at the same moment; only the first carries its
// acknowledgement, the second a status repeated without one. Paired across channels, the
// acknowledgement would answer both or the second would count as a repeat.
TEST(MonitorHandshakes, ArePairedOnEachChannelApartWithItsLabelAndTimes) {
    ScopedWorkDirectory directory;
    ASSERT_TRUE(Shell(Cli() + " status 3 -o s3.wav && " + Cli() +
                      " status 3 --to-vehicle -o a3.wav && " + Cli() + " status 5 -o s5.wav"));
    ASSERT_TRUE(
        Shell("sox '|sox s3.wav -p pad 0.5 0.3' a3.wav north.wav pad 0 6 && "
              "sox '|sox s3.wav -p pad 0.5 2.5' '|sox s5.wav -p pad 0 2.5' s5.wav "
              "south.wav pad 0 3 && sox -M north.wav south.wav two.wav"));
    const std::string channels = " --channels 1=north,2=south two.wav";
    ASSERT_TRUE(Shell(Cli() + " decode" + channels + " >text.out 2>text.err"))
        << ReadText("text.err");
    const std::string telegram =
        "  BOS 3  country D  location 52  vehicle 7161  \"zur Leitstelle\"  received at ";
    const std::vector<std::string> expected = {
        "[north] 0.857 s  FMS handshake  status 3 (Einsatz Ab)" + telegram +
            "0.500 s, acknowledged after 300 ms",
        "[south] 2.557 s  FMS handshake  status 3 (Einsatz Ab)" + telegram +
            "0.500 s, not acknowledged within 2.0 s",
        "[south] 5.113 s  FMS handshake  status 5 (Sprechwunsch)" + telegram +
            "3.057 s, not acknowledged within 2.0 s",
        "[south] 7.670 s  FMS handshake  status 5 (Sprechwunsch)" + telegram +
            "5.613 s, not acknowledged within 2.0 s  repeat 1, sent before at 3.057 s; "
            "intervals 2.557 s",
    };
    std::vector<std::string> handshakes;
    const std::string text = ReadText("text.out");
    for (const std::string& line : Lines(text))
        if (line.find("FMS handshake") != std::string::npos) handshakes.push_back(line);
    EXPECT_EQ(handshakes, expected) << text;
    EXPECT_NE(text.find("[south] 5.613 s  FMS status 5 (Sprechwunsch)"), std::string::npos);
    EXPECT_NE(text.find("check valid  repeat 1\n"), std::string::npos) << text;

    // With wall-clock times every moment of a handshake is one, as its messages' are.
    ASSERT_TRUE(Shell(Cli() + " decode --time utc --json" + channels + " >json.out"));
    std::vector<std::string> resolved;
    for (const std::string& line : Lines(ReadText("json.out"))) {
        const nlohmann::json json = nlohmann::json::parse(line);
        if (json.at("type") != "fms_handshake") continue;
        SCOPED_TRACE(line);
        resolved.push_back(json.at("channel").get<std::string>() + " " +
                           (json.at("acknowledged").get<bool>() ? "acknowledged" : "not") + " " +
                           std::to_string(json.at("repeat").get<int>()));
        for (const char* member : {"time", "received_time"}) {
            EXPECT_EQ(json.at(member).get<std::string>().back(), 'Z');
        }
        for (const nlohmann::json& at : json.at("attempt_times")) {
            EXPECT_EQ(at.get<std::string>().size(), std::string("2027-01-02T21:07:03.250Z").size());
        }
        if (json.at("acknowledged").get<bool>()) {
            EXPECT_EQ(json.at("ack_delay_ms"), 300);
        }
    }
    EXPECT_EQ(resolved, (std::vector<std::string>{"north acknowledged 0", "south not 0",
                                                  "south not 0", "south not 1"}));
}

}  // namespace

}  // namespace quorvel
