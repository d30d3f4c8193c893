#include <gtest/gtest.h>

#include <algorithm>

#include "panel/alarm_commands.h"
#include "samples/five_tone_alarm.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

struct DigitsCase {
    const char* number;
    air::ToneDigits digits;
    std::array<int, 5> frequencies;
};

TEST(FiveToneAlarm, ToneDigitsAndFrequencies) {
    const DigitsCase cases[] = {
        {"234", {7, 1, 2, 3, 4}, {1830, 1060, 1160, 1270, 1400}},
        {"123", {7, 1, 10, 2, 3}, {1830, 1060, 2600, 1160, 1270}},
        {"112", {7, 1, 10, 1, 2}, {1830, 1060, 2600, 1060, 1160}},
        {"111", {7, 1, 10, 1, 10}, {1830, 1060, 2600, 1060, 2600}},
        {"999", {7, 1, 9, 10, 9}, {1830, 1060, 2200, 2600, 2200}},
        {"7", {7, 1, 7, 0, 10}, {1830, 1060, 1830, 2400, 2600}},
        {"0", {7, 1, 0, 10, 0}, {1830, 1060, 2400, 2600, 2400}},
        {"", {7, 1, 0, 10, 0}, {1830, 1060, 2400, 2600, 2400}},
        {"5a9", {7, 1, 5, 0, 9}, {1830, 1060, 1530, 2400, 2200}},
        {"5678", {7, 1, 5, 6, 7}, {1830, 1060, 1530, 1670, 1830}},  // a fourth is not read
    };
    for (const DigitsCase& c : cases) {
        RecordingOwner owner;
        owner.controls.m_strAlarmNumber = c.number;
        owner.controls.m_strAlarmPrefix = "";  // the prefix field never changes the tones
        air::ToneDigits digits{};
        panel::BuildToneDigits(owner, digits);
        EXPECT_EQ(owner.Events(), std::vector<std::string>{"refresh"});
        EXPECT_EQ(digits, c.digits) << '"' << c.number << '"';
        for (std::size_t p = 0; p < 5; ++p) {
            EXPECT_EQ(samples::ToneFrequency(digits[p]), c.frequencies[p])
                << '"' << c.number << '"';
        }
    }
}

TEST(FiveToneAlarm, FileLayout) {
    ScopedWorkDirectory directory;
    RecordingOwner owner;
    owner.controls.m_strAlarmNumber = "123";
    sound::SoundOutput output;
    output.player = nullptr;
    EXPECT_EQ(panel::OnAlarmShort(owner, output).fileError, 0);
    const std::vector<std::uint8_t> file = ReadFileBytes("TEMP.WAV");
    ASSERT_EQ(file.size(), 44144u);
    EXPECT_EQ(file[40] | file[41] << 8 | file[42] << 16 | file[43] << 24, 44100);
    const std::vector<std::uint8_t> data(file.begin() + 44, file.end());
    EXPECT_TRUE(
        std::all_of(data.begin() + 15435, data.end(), [](std::uint8_t s) { return s == 128; }));

    const std::int32_t frequencies[5] = {1830, 1060, 2600, 1160, 1270};
    std::uint8_t tone[samples::kToneSamples];
    for (std::size_t p = 0; p < 5; ++p) {
        samples::MakeTone(frequencies[p], tone);
        EXPECT_TRUE(
            std::equal(tone, tone + samples::kToneSamples,
                       data.begin() + static_cast<std::ptrdiff_t>(p * samples::kToneSamples)));
        EXPECT_EQ(data[p * samples::kToneSamples], 128);
    }
}

}  // namespace

}  // namespace quorvel
