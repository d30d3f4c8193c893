// The parts of decode's monitor on their own: the channel list and device names as typed,
// repeats collapsed, and the wall-clock times that follow the samples.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "cli/channel_option.h"
#include "cli/exec_process.h"
#include "cli/message_time.h"
#include "cli/repeat_collapse.h"

namespace quorvel {

namespace {

using namespace std::chrono_literals;

TEST(ChannelSelection, ListsAndLabelsAsTypedAndMistakesRefused) {
    const auto all = cli::ParseChannelSelection("all");
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->all);

    const auto list = cli::ParseChannelSelection("2=south,1,4=Wache Nord");
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->picks.size(), 3u);
    EXPECT_EQ(list->picks[0].number, 2u);
    EXPECT_EQ(list->picks[0].label, "south");
    EXPECT_EQ(list->picks[1].label, "");
    EXPECT_EQ(list->picks[2].label, "Wache Nord");

    struct Refused {
        const char* text;
        const char* reason;
    };
    for (const Refused& c : {Refused{"0", "not a channel number"}, Refused{"65", "not a channel"},
                             Refused{"1,,2", "not a channel"}, Refused{"", "not a channel"},
                             Refused{"1,2,1", "named twice"}, Refused{"-1", "not a channel"},
                             Refused{"3=", "empty label"}, Refused{"ALL", "not a channel"}}) {
        SCOPED_TRACE(c.text);
        const auto refused = cli::ParseChannelSelection(c.text);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find(c.reason), std::string::npos) << refused.error();
    }

    const auto missing = cli::PickedChannels(*list, 3);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "has 3 channels, no channel 4");
    const auto every = cli::PickedChannels(*all, 3);
    ASSERT_TRUE(every);
    EXPECT_EQ(every->size(), 3u);
}

// ALSA's names hold "=" and ":" themselves; a label follows only the last "=" that is not
// one of a name's keys.
TEST(DeviceChoice, TheLabelIsSplitOffOnlyWhereItCanBeOne) {
    struct Case {
        const char* text;
        const char* name;
        const char* label;
    };
    for (const Case& c : {Case{"", "", ""}, Case{"default", "default", ""},
                          Case{"default=Leitstelle", "default", "Leitstelle"},
                          Case{"hw:1,0=left", "hw:1,0", "left"},
                          Case{"plughw:CARD=PCH,DEV=0", "plughw:CARD=PCH,DEV=0", ""},
                          Case{"plughw:CARD=PCH,DEV=0=Funk 2", "plughw:CARD=PCH,DEV=0", "Funk 2"},
                          Case{"hw:CARD=x", "hw:CARD=x", ""}}) {
        SCOPED_TRACE(c.text);
        const cli::DeviceChoice setting = cli::ParseDeviceChoice(c.text);
        EXPECT_EQ(setting.name, c.name);
        EXPECT_EQ(setting.label, c.label);
    }
    EXPECT_EQ(cli::ChannelLabel({2, ""}, "hw:1", true), "hw:1:2");
    EXPECT_EQ(cli::ChannelLabel({2, ""}, "hw:1", false), "hw:1");
    EXPECT_EQ(cli::ChannelLabel({2, ""}, "", true), "2");
    EXPECT_EQ(cli::ChannelLabel({2, "south"}, "hw:1", true), "south");
}

cli::HeardMessage Zvei(const std::string& label, double seconds, const std::string& digits) {
    messages::FiveToneCall call;
    call.startSeconds = seconds;
    call.digits = digits;
    return {label, call, seconds, cli::WallClock::time_point{}};
}

// A "Standard" call (the call, 0.6 s pause, the call again) is one event, handed on at once;
// the count follows once the window has closed. Another channel, another call or a hearing
// after the window are events of their own.
TEST(RepeatCollapse, ARepeatedCallIsOneEventWithItsCount) {
    cli::RepeatCollapse collapse(5.0);
    auto first = collapse.Heard(Zvei("north", 0.6, "71123"));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].summary);
    EXPECT_TRUE(collapse.Heard(Zvei("north", 1.55, "71123")).empty());
    EXPECT_EQ(collapse.Heard(Zvei("south", 1.6, "71123")).size(), 1u);
    EXPECT_EQ(collapse.Heard(Zvei("north", 2.0, "71124")).size(), 1u);
    EXPECT_TRUE(collapse.Settled("north", 6.5).empty());  // 1.55 + 5 s not yet over

    const auto closed = collapse.Settled("north", 6.6);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_TRUE(closed[0].summary);
    EXPECT_EQ(closed[0].count, 2);
    EXPECT_EQ(closed[0].streamSeconds, 0.6);
    // 71124 was heard once: its window closes without a summary.
    EXPECT_TRUE(collapse.Settled("north", 100.0).empty());
    EXPECT_EQ(collapse.Heard(Zvei("north", 101.0, "71123")).size(), 1u);
    // The end of an input settles everything.
    EXPECT_TRUE(collapse.Settled("south", std::numeric_limits<double>::infinity()).empty());
}

// The moment a stream's sample was heard is reckoned back from the latest read, so that it
// follows the wall clock even when the sound card's clock runs apart from it.
TEST(SampleClock, ReckonsBackFromTheLatestRead) {
    cli::SampleClock clock(8000);
    const cli::WallClock::time_point start{std::chrono::seconds(1'800'000'000)};
    clock.Read(8000, start + 1s);
    EXPECT_EQ(clock.HeardAt(0.25), start + 250ms);
    // A day later the card delivered 4 s less than a day (46 ppm slow): the time still
    // follows the wall clock.
    clock.Read(8000ull * 86396, start + 86400s);
    EXPECT_EQ(clock.HeardAt(86395.0), start + 86399s);
}

#ifndef _WIN32
TEST(WallClock, TextAndIso8601WithTheZone) {
    const cli::WallClock::time_point time =
        cli::WallClock::time_point{std::chrono::seconds(1'798'920'423)} +
        250ms;  // 2027-01-02 20:07:03
    EXPECT_EQ(cli::WallClockText(time, cli::TimeMode::kUtc), "2027-01-02 20:07:03.250Z");
    EXPECT_EQ(cli::WallClockIso(time, cli::TimeMode::kUtc), "2027-01-02T20:07:03.250Z");
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    struct Zone {
        const char* tz;
        const char* text;
        const char* iso;
    };
    for (const Zone& zone :
         {Zone{"CET-1CEST,M3.5.0,M10.5.0/3", "2027-01-02 21:07:03.250",
               "2027-01-02T21:07:03.250+01:00"},
          Zone{"NST3:30", "2027-01-02 16:37:03.250", "2027-01-02T16:37:03.250-03:30"}}) {
        SCOPED_TRACE(zone.tz);
        setenv("TZ", zone.tz, 1);
        tzset();
        EXPECT_EQ(cli::WallClockText(time, cli::TimeMode::kLocal), zone.text);
        EXPECT_EQ(cli::WallClockIso(time, cli::TimeMode::kLocal), zone.iso);
    }
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
#endif

// The command line of an --exec program on Windows: each argument comes back whole, however
// it mixes blanks, quotes and backslashes; what a shell would read (% ^ & |) is no concern
// of the C runtime's rules, as no shell reads the line. Under Windows each line is also
// parsed back as the system parses it.
TEST(WindowsCommandLine, EveryArgumentComesBackWhole) {
    struct Case {
        std::vector<std::string> argv;
        const char* line;
    };
    const Case cases[] = {
        {{"C:\\Alarm\\relay.exe", "plain", "%PATH%", "^&|<>"},
         R"("C:\Alarm\relay.exe" plain %PATH% ^&|<>)"},
        {{"relay", "two words", "", "tab\there", "line\nbreak"},
         "\"relay\" \"two words\" \"\" \"tab\there\" \"line\nbreak\""},
        {{"relay", "say \"hi\"", "\"", "a\\\"b"}, R"("relay" "say \"hi\"" "\"" "a\\\"b")"},
        // Backslashes are literal except before a quote, the closing one included.
        {{"relay", "C:\\dir\\", "C:\\my dir\\", "\\\\server\\share"},
         R"("relay" C:\dir\ "C:\my dir\\" \\server\share)"},
        {{"relay", "$(touch x); `y` && z"}, R"("relay" "$(touch x); `y` && z")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(cli::WindowsCommandLine(c.argv), c.line);
#ifdef _WIN32
        int count = 0;
        const std::wstring wide(c.line, c.line + std::strlen(c.line));
        wchar_t** parsed = CommandLineToArgvW(wide.c_str(), &count);
        ASSERT_NE(parsed, nullptr);
        ASSERT_EQ(static_cast<std::size_t>(count), c.argv.size());
        for (int i = 0; i < count; ++i) {
            const std::wstring back(parsed[i]);
            EXPECT_EQ(std::string(back.begin(), back.end()), c.argv[static_cast<std::size_t>(i)]);
        }
        LocalFree(parsed);
#endif
    }
}

}  // namespace

}  // namespace quorvel
