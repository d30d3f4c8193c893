#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "air/check_value.h"
#include "panel/telegram_builders.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

// Larger than any cell the builders write: nibbles end at 0xF and the count cell at 0x1E.
constexpr std::uint8_t kCanary = 0xA5;

class TelegramBuildersTest : public testing::Test {
protected:
    // The framework makes a new fixture for each test, so each one starts with a full canary
    // buffer.
    TelegramBuildersTest() { owner.m_telegrams.fill(kCanary); }

    // Cells outside [first, last] still hold the canary.
    void ExpectUntouchedOutside(std::size_t first, std::size_t last) const {
        for (std::size_t i = 0; i < owner.m_telegrams.size(); ++i) {
            if (i < first || i > last) {
                ASSERT_EQ(owner.m_telegrams[i], kCanary) << "cell " << i;
            }
        }
    }

    RecordingOwner owner;
};

// One status telegram with an optional follow-up. Position 9 shows the direction: D towards the
// control centre, F towards the vehicle, a difference of 2.
struct StatusCase {
    const char* name;
    int toVehicle;
    int ortstaste;
    const char* ortstasteCode;
    std::uint8_t key;
    const char* frame0;
    const char* frame1;  // empty: not built
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class StatusTelegramTest : public TelegramBuildersTest,
                           public testing::WithParamInterface<StatusCase> {};

// Sends as SendStatus builds: status 0xA with the follow-up when the option is on.
TEST_P(StatusTelegramTest, BuildsTheKnownFrames) {
    const StatusCase& c = GetParam();
    owner.m_bToVehicle = c.toVehicle;
    owner.controls.m_strOrtstasteCode = c.ortstasteCode;
    if (c.ortstaste) {
        EXPECT_EQ(panel::BuildStatusTelegram(owner, 0xA), 1);
        EXPECT_EQ(panel::BuildLocationTelegram(owner, c.key), 1);
        EXPECT_EQ(FrameText(owner.m_telegrams, 1), c.frame1);
        ExpectUntouchedOutside(0, 23);
    } else {
        EXPECT_EQ(panel::BuildStatusTelegram(owner, c.key), 1);
        ExpectUntouchedOutside(0, 11);
    }
    EXPECT_EQ(FrameText(owner.m_telegrams, 0), c.frame0);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, StatusTelegramTest,
    testing::Values(StatusCase{"DefaultsKey2", 0, 0, "", 2, "3 D 5 2 7 1 6 1 2 D F 1", ""},
                    StatusCase{"ToVehicleKey2", 1, 0, "", 2, "3 D 5 2 7 1 6 1 2 F 2 7", ""},
                    StatusCase{"FollowUpCode12Key2", 0, 1, "12", 2, "3 D 5 2 7 1 6 1 A D D 7",
                               "2 1 2 D 4 4 4 4 4 4 B 7"},
                    StatusCase{"FollowUpEmptyCodeKey2", 0, 1, "", 2, "3 D 5 2 7 1 6 1 A D D 7",
                               "2 0 0 D 4 4 4 4 4 4 E 2"}),
    CaseName());

TEST_F(TelegramBuildersTest, StatusTelegramRefreshesFirstAndReadsTheFields) {
    owner.controls.m_strOrt = "a";
    owner.controls.m_strKfzHigh = "5G";
    owner.controls.m_strKfzLow = "-1";
    owner.controls.m_strBos = "9";  // never sent: BOS code and country are constants
    owner.controls.m_strLand = "1";
    panel::BuildStatusTelegram(owner, 7);
    EXPECT_EQ(owner.Events(), std::vector<std::string>{"refresh"});
    EXPECT_EQ(FrameText(owner.m_telegrams, 0).substr(0, 17), "3 D 0 A 0 5 F F 7");
}

TEST_F(TelegramBuildersTest, FlagsNibble) {
    owner.controls.m_bBK = owner.controls.m_bTKI1 = owner.controls.m_bTKI2 = 0;
    panel::BuildStatusTelegram(owner, 0);
    EXPECT_EQ(owner.m_telegrams[9], 0x0);

    owner.controls.m_bBK = owner.controls.m_bTKI1 = owner.controls.m_bTKI2 = 1;
    owner.m_bToVehicle = 1;
    panel::BuildStatusTelegram(owner, 0);
    EXPECT_EQ(owner.m_telegrams[9], 0xF);
}

TEST_F(TelegramBuildersTest, FollowUpCarriesTheKeyAndReadsTheCountryField) {
    panel::BuildStatusTelegram(owner, 0xA);
    panel::BuildLocationTelegram(owner, 0);
    EXPECT_EQ(owner.m_telegrams[8], 0xA);
    EXPECT_EQ(owner.m_telegrams[12], 0);

    panel::BuildLocationTelegram(owner, 0xA);
    EXPECT_EQ(owner.m_telegrams[12], 0xA);

    owner.controls.m_strLand = "7";
    panel::BuildLocationTelegram(owner, 1);
    EXPECT_EQ(owner.m_telegrams[15], 0x7);
}

// A text and the frames it gives. Frame 0 is the header and is the same for all cases, so
// textFrames[0] is frame 1.
struct ShortTextCase {
    const char* name;
    std::string text;
    int n;
    std::vector<std::string> textFrames;  // frames 1 to n
};

class ShortTextTest : public TelegramBuildersTest,
                      public testing::WithParamInterface<ShortTextCase> {};

TEST_P(ShortTextTest, BuildsTheKnownChain) {
    const ShortTextCase& c = GetParam();
    owner.controls.m_strKurztext = c.text;
    ASSERT_EQ(panel::BuildShortTextTelegrams(owner), c.n);
    EXPECT_EQ(FrameText(owner.m_telegrams, 0), "3 D 5 2 7 1 6 1 A F 0 1");
    for (int k = 1; k <= c.n; ++k) {
        EXPECT_EQ(FrameText(owner.m_telegrams, k), c.textFrames[static_cast<std::size_t>(k - 1)])
            << "frame " << k;
    }
    ExpectUntouchedOutside(0, static_cast<std::size_t>(12 * c.n + 11));
}

// Characters go out low nibble first: 'A' (0x41) is 1 4. The first text frame gives two cells to
// the count and holds three characters; later ones hold four, padded with spaces (0 2). So ABC
// fits one frame, ABCD needs a second with D and three spaces, and ABCDEFGH a third.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ShortTextTest,
    testing::Values(
        ShortTextCase{"Empty", "", 1, {"2 0 0 2 0 2 0 2 A E 6 1"}},
        ShortTextCase{"ABC", "ABC", 1, {"2 0 1 4 2 4 3 4 A E 0 1"}},
        ShortTextCase{"ABCD", "ABCD", 2, {"4 0 1 4 2 4 3 4 A E 7 6", "4 4 0 2 0 2 0 2 A E B 1"}},
        ShortTextCase{"ABCDE", "ABCDE", 2, {"4 0 1 4 2 4 3 4 A E 7 6", "4 4 5 4 0 2 0 2 A E E 4"}},
        ShortTextCase{
            "ABCDEFG", "ABCDEFG", 2, {"4 0 1 4 2 4 3 4 A E 7 6", "4 4 5 4 6 4 7 4 A E A 4"}},
        ShortTextCase{
            "ABCDEFGH",
            "ABCDEFGH",
            3,
            {"6 0 1 4 2 4 3 4 A E B 2", "4 4 5 4 6 4 7 4 A E A 4", "8 4 0 2 0 2 0 2 A E 6 5"}},
        ShortTextCase{"HighBytes", "\xC4\xE4\x7A", 1, {"2 0 4 C 4 E A 7 A E 1 2"}},
        ShortTextCase{
            "LineBreak", "A\r\nB", 2, {"4 0 1 4 D 0 A 0 A E 1 6", "2 4 0 2 0 2 0 2 A E C 6"}}),
    CaseName());

TEST_F(TelegramBuildersTest, DefaultTextGives23TextFrames) {
    ASSERT_EQ(owner.controls.m_strKurztext.size(), 90u);
    ASSERT_EQ(panel::BuildShortTextTelegrams(owner), 23);
    EXPECT_EQ(FrameText(owner.m_telegrams, 1), "E 1 4 4 9 6 5 6 A E A 7");
    EXPECT_EQ(owner.m_telegrams[12], 0x0E);
    EXPECT_EQ(owner.m_telegrams[13], 1);
    EXPECT_EQ(FrameText(owner.m_telegrams, 23), "E 6 B 6 E 2 0 2 A E 0 6");
    ExpectUntouchedOutside(0, 12 * 23 + 11);
}

TEST_F(TelegramBuildersTest, HeaderKeepsOnlyBkFromThePanel) {
    owner.controls.m_bBK = 0;
    owner.m_bToVehicle = 0;
    owner.controls.m_bTKI1 = owner.controls.m_bTKI2 = 0;
    panel::BuildShortTextTelegrams(owner);
    EXPECT_EQ(FrameText(owner.m_telegrams, 0), "3 D 5 2 7 1 6 1 A E 7 7");

    owner.controls.m_bBK = 1;
    owner.m_bToVehicle = 1;
    panel::BuildShortTextTelegrams(owner);
    EXPECT_EQ(FrameText(owner.m_telegrams, 0), "3 D 5 2 7 1 6 1 A F 0 1");
}

// The count slot: cell 12 = (n AND 0xF) * 2, of which four bits are sent; cell 13 = n >> 4.
TEST_F(TelegramBuildersTest, CountSlotForEveryLength) {
    for (int length = 0; length <= 99; ++length) {
        owner.controls.m_strKurztext = std::string(static_cast<std::size_t>(length), '\xE9');
        const int n = panel::BuildShortTextTelegrams(owner);
        ASSERT_EQ(n, length / 4 + 1);
        EXPECT_EQ(owner.m_telegrams[12], ((n & 0xF) * 2) & 0xFF) << "length " << length;
        EXPECT_EQ(owner.m_telegrams[13], n >> 4) << "length " << length;
        for (int k = 0; k <= n; ++k) {
            const air::ConstTelegramFrame frame = air::FrameAt(owner.m_telegrams, k);
            const std::uint8_t check = air::ComputeCheckValue(frame);
            ASSERT_EQ(frame[10], check >> 4) << "length " << length << " frame " << k;
            ASSERT_EQ(frame[11], check & 0xF) << "length " << length << " frame " << k;
        }
    }
}

TEST_F(TelegramBuildersTest, NinetyNineBytesFillTheBufferAndLongerTextsAreCut) {
    const std::string text99(99, 'x');
    owner.controls.m_strKurztext = text99;
    ASSERT_EQ(panel::BuildShortTextTelegrams(owner), 25);
    EXPECT_EQ(owner.m_telegrams[12], 0x12);
    EXPECT_EQ(owner.m_telegrams[13], 1);
    ExpectUntouchedOutside(0, 311);
    const air::TelegramBuffer with99 = owner.m_telegrams;

    owner.controls.m_strKurztext = text99 + std::string(5000, 'y');
    ASSERT_EQ(panel::BuildShortTextTelegrams(owner), 25);
    EXPECT_EQ(owner.m_telegrams, with99);
}

}  // namespace

}  // namespace quorvel
