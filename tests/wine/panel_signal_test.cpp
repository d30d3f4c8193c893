// What the panel's keys write: for the same entries, TEMP.WAV must hold exactly the bytes
// that quorvel-cli writes, the known vectors included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/wine/driver/panel_fixture.h"
#include "tests/wine/driver/screen.h"
#include "tests/wine/driver/signal_files.h"

namespace quorvel {

namespace {

// A row ties one key of the panel to its name on the command line and to the caption it carries in
// each direction.
struct Key {
    int id;
    const char* cliKey;
    const wchar_t* labelToControlCentre;
    const wchar_t* labelToVehicle;
};

// "0" and "F" show "--" towards the vehicle. That is only their caption: they still send, and are
// compared with the command line in both directions.
const Key kStatusKeys[] = {
    {IDC_STATUS_0, "0", L"0", L"--"}, {IDC_STATUS_1, "1", L"1", L"A"},
    {IDC_STATUS_2, "2", L"2", L"E"},  {IDC_STATUS_3, "3", L"3", L"C"},
    {IDC_STATUS_4, "4", L"4", L"F"},  {IDC_STATUS_5, "5", L"5", L"H"},
    {IDC_STATUS_6, "6", L"6", L"J"},  {IDC_STATUS_7, "7", L"7", L"L"},
    {IDC_STATUS_8, "8", L"8", L"P"},  {IDC_STATUS_9, "9", L"9", L"U"},
    {IDC_STATUS_A, "A", L"A", L"c"},  {IDC_STATUS_B, "B", L"B", L"d"},
    {IDC_STATUS_C, "C", L"C", L"h"},  {IDC_STATUS_D, "D", L"D", L"o"},
    {IDC_STATUS_E, "E", L"E", L"u"},  {IDC_STATUS_F, "F", L"F", L"--"},
};

// A check box clicked as the operator clicks it.
void ClickCheckBox(PanelProcess& panel, int id) {
    DWORD_PTR ignored = 0;
    // BM_CLICK toggles the box, so callers must know its present state. The panel is a separate
    // process; the call returns once the click is handled, or after 10 seconds if the panel hangs.
    SendMessageTimeoutW(panel.Item(id), BM_CLICK, 0, 0, SMTO_NORMAL, 10000, &ignored);
}

}  // namespace

class PanelSignals : public PanelTest {
protected:
    // Presses the key and returns what it left in TEMP.WAV.
    std::vector<std::uint8_t> PressAndRead(int id) {
        // The old file goes first, so that a key that writes nothing cannot pass on the bytes of
        // an earlier one. The error_code overload keeps a failed removal from throwing.
        std::error_code ignored;
        std::filesystem::remove(WorkFile("TEMP.WAV"), ignored);
        EXPECT_TRUE(Panel().Press(id));
        return ReadFileBytes(WorkFile("TEMP.WAV"));
    }

    // Takes the arguments by value because the output option is appended to them. The reference
    // file has its own name, so it does not touch the panel's TEMP.WAV, and each call replaces it.
    std::vector<std::uint8_t> CliWrites(std::vector<std::string> arguments) {
        const std::string reference = WorkFile("reference.wav");
        arguments.insert(arguments.end(), {"-o", reference});
        EXPECT_EQ(RunCli(arguments), 0);
        return ReadFileBytes(reference);
    }
};

TEST_F(PanelSignals, StatusKeysWithTheDefaultsGiveTheKnownFiles) {
    // Fixed sizes and checksums anchor the tests below, which only compare panel and command line
    // and would not notice a change that alters both alike. The 2543 bytes are a 44-byte WAV
    // header and 2499 samples of one byte.
    const std::vector<std::uint8_t> plain = PressAndRead(IDC_STATUS_2);
    EXPECT_EQ(plain.size(), 2543u);
    EXPECT_EQ(Crc32(plain), 0x22C20B41u);

    // The box is clear by default, so one click switches the follow-up on.
    ClickCheckBox(Panel(), IDC_ORTSTASTE);
    const std::vector<std::uint8_t> followUp = PressAndRead(IDC_STATUS_2);
    EXPECT_EQ(followUp.size(), 4307u);
    EXPECT_EQ(Crc32(followUp), 0x84B5F672u);
}

TEST_F(PanelSignals, EveryStatusKeyInBothDirectionsAndWithFollowUpMatchesTheCommandLine) {
    // Two directions, with and without follow-up, for 16 keys: 64 files, each compared byte for
    // byte.
    for (const bool toVehicle : {false, true}) {
        for (const bool followUp : {false, true}) {
            SCOPED_TRACE(std::string(toVehicle ? "zum Fahrzeug" : "zur Leitstelle") +
                         (followUp ? ", Ortstaste" : ""));
            // Clicks only when the state differs. The box is still set from the first direction
            // when the second begins, so it is clicked off there before it is clicked on again.
            if (Panel().Checked(IDC_ORTSTASTE) != followUp) ClickCheckBox(Panel(), IDC_ORTSTASTE);
            for (const Key& key : kStatusKeys) {
                SCOPED_TRACE(std::string("key ") + key.cliKey);
                std::vector<std::string> arguments = {"status", key.cliKey};
                if (toVehicle) arguments.push_back("--to-vehicle");
                if (followUp) arguments.push_back("--follow-up");
                EXPECT_EQ(PressAndRead(key.id), CliWrites(arguments));
            }
        }
        // Turns the panel round after each direction: once to reach the vehicle round, and once
        // more at the end, back to where it started.
        ASSERT_TRUE(Panel().Press(IDC_RICHTUNG));
    }
}

TEST_F(PanelSignals, TheDirectionKeyRelabelsTheStatusKeysAndBack) {
    // The caption names the direction now in force. The panel starts towards the control centre,
    // so the first click must give "zum Fahrzeug" and the second the way back.
    const std::pair<const wchar_t*, bool> states[] = {{L"zum Fahrzeug", true},
                                                      {L"zur Leitstelle", false}};
    for (const auto& [caption, toVehicle] : states) {
        ClickWindow(Panel().Item(IDC_RICHTUNG));
        // A mouse click is handled by the panel in its own time, so the new caption is awaited
        // before the sixteen labels are read.
        ASSERT_TRUE(WaitUntil([&] { return Panel().Text(IDC_RICHTUNG) == caption; }));
        for (const Key& key : kStatusKeys) {
            EXPECT_EQ(Panel().Text(key.id),
                      toVehicle ? key.labelToVehicle : key.labelToControlCentre)
                << "key " << key.cliKey;
        }
    }
}

TEST_F(PanelSignals, EntriesTypedBeforeAKeyPressReachTheSignal) {
    TypeInto(IDC_ORT, L"1F");
    TypeInto(IDC_KFZ_HIGH, L"A2");
    TypeInto(IDC_KFZ_LOW, L"34");
    // BK and TKI2 are set by default, so one click clears each, which matches --no-bk and
    // --no-tki2. The two vehicle fields "A2" and "34" join to A234.
    ClickCheckBox(Panel(), IDC_BK);
    ClickCheckBox(Panel(), IDC_TKI2);
    ASSERT_TRUE(Panel().Press(IDC_RICHTUNG));
    EXPECT_EQ(PressAndRead(IDC_STATUS_5),
              CliWrites({"status", "5", "--location", "1F", "--vehicle", "A234", "--no-bk",
                         "--no-tki2", "--to-vehicle"}));

    // The entries above stay in force, the direction included, so the second command line repeats
    // them and adds only --no-tki1 and the follow-up code.
    ClickCheckBox(Panel(), IDC_ORTSTASTE);
    TypeInto(IDC_ORTSTASTE_CODE, L"4C");
    ClickCheckBox(Panel(), IDC_TKI1);
    EXPECT_EQ(PressAndRead(IDC_STATUS_7),
              CliWrites({"status", "7", "--location", "1F", "--vehicle", "A234", "--no-bk",
                         "--no-tki1", "--no-tki2", "--to-vehicle", "--follow-up", "4C"}));
}

struct ShortText {
    const char* name;
    const wchar_t* typed;  // nullptr: the default text stays
    const char* utf8;
};
QUORVEL_PRINTS_AS_NAME(ShortText)

class ShortTextKey : public PanelSignals, public ::testing::WithParamInterface<ShortText> {};

TEST_P(ShortTextKey, SendsWhatTheFieldHolds) {
    // Tests the pointer, not the length: the "Empty" case passes L"" and so clears the field,
    // while nullptr leaves the default text in it.
    if (GetParam().typed) TypeInto(IDC_KURZTEXT, GetParam().typed);
    EXPECT_EQ(PressAndRead(IDC_SEND_TEXT), CliWrites({"text", GetParam().utf8}));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShortTextKey,
    ::testing::Values(ShortText{"Default", nullptr,
                                "Dieses Programm erzeugt Kurztext-Telegramme gemaess TR-BOS zur "
                                "Text-Uebertragung per Funk."},
                      ShortText{"Empty", L"", ""}, ShortText{"ThreeCharacters", L"abc", "abc"},
                      ShortText{"Umlauts", L"Übung: Löschzug fährt zur Straße, Äste & Öl!",
                                "Übung: Löschzug fährt zur Straße, Äste & Öl!"}),
    CaseName());

// Characters outside code page 1252 are converted as they arrive, as the signal converts
// them: the field shows what "!" sends.
struct ForeignText {
    const char* name;
    bool pasted;  // else typed
    const wchar_t* entered;
    // What code page 1252 makes of the entry: the arrow has no counterpart and becomes "?", "Ł"
    // and "ź" fall back to "L" and "z", and "ó" stays because the code page has it.
    const wchar_t* shown;
    const char* sentUtf8;
};
QUORVEL_PRINTS_AS_NAME(ForeignText)

class ForeignCharacters : public PanelSignals, public ::testing::WithParamInterface<ForeignText> {};

TEST_P(ForeignCharacters, AreShownInTheShortTextAsTheyAreSent) {
    const ForeignText& text = GetParam();
    FocusField(IDC_KURZTEXT);
    if (text.pasted) {
        ASSERT_TRUE(SetClipboardText(text.entered));
        PressChord(VK_CONTROL, 'V');
    } else {
        TypeText(text.entered);
    }
    // The panel handles keystrokes and the paste in its own time, so the test waits for the
    // converted text before it goes on.
    ASSERT_TRUE(WaitUntil([&] { return Panel().Text(IDC_KURZTEXT) == text.shown; }))
        << ::testing::PrintToString(Panel().Text(IDC_KURZTEXT));
    RECT rect;
    GetWindowRect(Panel().Panel(), &rect);
    EXPECT_FALSE(TakeScreenshot(std::string("short-text-") + text.name, &rect).empty());

    // The command line gets the converted text, so equal files show that the signal holds what the
    // field displays. The check after it makes sure that sending leaves the field alone.
    EXPECT_EQ(PressAndRead(IDC_SEND_TEXT), CliWrites({"text", text.sentUtf8}));
    EXPECT_EQ(Panel().Text(IDC_KURZTEXT), text.shown);
}

// Both rows hold the same text, so the clipboard and the keyboard have to end in the same result.
INSTANTIATE_TEST_SUITE_P(
    Entries, ForeignCharacters,
    ::testing::Values(ForeignText{"Pasted", true, L"Zufahrt → Tor, Łódź", L"Zufahrt ? Tor, Lódz",
                                  "Zufahrt ? Tor, Lódz"},
                      ForeignText{"Typed", false, L"Zufahrt → Tor, Łódź", L"Zufahrt ? Tor, Lódz",
                                  "Zufahrt ? Tor, Lódz"}),
    CaseName());

// `typed` goes into the panel and `number` to the command line; they differ only where the panel
// accepts more than the command line does.
struct Alarm {
    const char* name;
    int key;
    const wchar_t* typed;
    const char* number;
};
QUORVEL_PRINTS_AS_NAME(Alarm)

class AlarmKeys : public PanelSignals, public ::testing::WithParamInterface<Alarm> {};

TEST_P(AlarmKeys, WriteTheCallOfTheTypedNumber) {
    TypeInto(IDC_ALARM_NUMBER, GetParam().typed);
    const std::vector<std::uint8_t> written = PressAndRead(GetParam().key);
    // 44 bytes of header and 44100 samples, one second of sound, whatever the number. The size is
    // the same for "Standard", which plays its file twice but writes the call once.
    EXPECT_EQ(written.size(), 44144u);
    EXPECT_EQ(written, CliWrites({"alarm", GetParam().number}));
}

INSTANTIATE_TEST_SUITE_P(Numbers, AlarmKeys,
                         ::testing::Values(Alarm{"ShortEmpty", IDC_ALARM_SHORT, L"", ""},
                                           Alarm{"Short123", IDC_ALARM_SHORT, L"123", "123"},
                                           Alarm{"Standard999", IDC_ALARM_STANDARD, L"999", "999"},
                                           // The panel's field takes a letter and sends it as 0;
                                           // the command line takes digits only.
                                           Alarm{"StandardWithLetter", IDC_ALARM_STANDARD, L"5a9",
                                                 "509"}),
                         CaseName());

}  // namespace quorvel
