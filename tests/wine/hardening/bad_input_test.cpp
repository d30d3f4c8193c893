// Entries that the edit controls would never let the operator type: every byte value of
// code page 1252 in every text field, and texts far over the fields' limits, put in with
// WM_SETTEXT, which passes by the controls' own limits. Every key must come back and the
// panel must go on working; for entries within the limits the signal must be what the
// panel shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/wine/driver/panel_fixture.h"
#include "tests/wine/driver/screen.h"
#include "tests/wine/driver/signal_files.h"
#include "tests/wine/driver/wine_paths.h"
#include "tests/wine/hardening/hardening_support.h"

namespace quorvel {

namespace {

constexpr int kStatusKeyIds[16] = {IDC_STATUS_0, IDC_STATUS_1, IDC_STATUS_2, IDC_STATUS_3,
                                   IDC_STATUS_4, IDC_STATUS_5, IDC_STATUS_6, IDC_STATUS_7,
                                   IDC_STATUS_8, IDC_STATUS_9, IDC_STATUS_A, IDC_STATUS_B,
                                   IDC_STATUS_C, IDC_STATUS_D, IDC_STATUS_E, IDC_STATUS_F};
constexpr char kHexDigits[] = "0123456789ABCDEF";

// An address field read as a hexadecimal number: one character that is no hex digit gives
// what nothing gives, 0.
int HexValueOfOneCharacter(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return 0;
}

std::string TwoHexDigits(int value) {
    return {kHexDigits[(value >> 4) & 0xF], kHexDigits[value & 0xF]};
}

}  // namespace

// The program runs without a sound device (see CMakeLists.txt): these tests are about what
// is written, and press keys by the hundred.
class BadInput : public PanelTest {
protected:
    // Presses the key and returns what it left in TEMP.WAV; nothing if it wrote nothing.
    std::vector<std::uint8_t> PressAndRead(int id) {
        std::error_code ignored;
        std::filesystem::remove(WorkFile("TEMP.WAV"), ignored);
        EXPECT_TRUE(Panel().Press(id)) << "key " << id << " did not come back";
        return ReadFileBytes(WorkFile("TEMP.WAV"));
    }

    // quorvel-cli's file for the arguments, computed once per distinct set.
    const std::vector<std::uint8_t>& Expected(const std::vector<std::string>& arguments) {
        auto found = m_expected.find(arguments);
        if (found == m_expected.end()) {
            found = m_expected.emplace(arguments, CliWrites(arguments, WorkFile("reference.wav")))
                        .first;
            EXPECT_FALSE(found->second.empty()) << "quorvel-cli refused " << arguments.front();
        }
        return found->second;
    }

    void ClickCheckBox(int id) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(Panel().Item(id), BM_CLICK, 0, 0, SMTO_NORMAL, 10000, &ignored);
    }

    // After everything else: the defaults set back give the known telegram of key 2, and an
    // entry typed as the operator types it reaches the signal.
    void ExpectThePanelStillWorks() {
        const std::pair<int, const wchar_t*> defaults[] = {
            {IDC_BOS, L"3"},           {IDC_LAND, L"D"},       {IDC_ORT, L"52"},
            {IDC_KFZ_HIGH, L"71"},     {IDC_KFZ_LOW, L"61"},   {IDC_ORTSTASTE_CODE, L""},
            {IDC_ALARM_PREFIX, L"71"}, {IDC_ALARM_NUMBER, L""}};
        for (const auto& [id, text] : defaults) Panel().SetText(id, text);
        if (Panel().Checked(IDC_ORTSTASTE)) ClickCheckBox(IDC_ORTSTASTE);
        EXPECT_EQ(Crc32(PressAndRead(IDC_STATUS_2)), 0x22C20B41u);
        EXPECT_TRUE(WaitForLamp(Panel().Item(IDC_LAMP), LampState::kIdle))
            << LampName(ReadLamp(Panel().Item(IDC_LAMP)));
        TypeInto(IDC_ORT, L"1F");
        EXPECT_EQ(PressAndRead(IDC_STATUS_2), Expected({"status", "2", "--location", "1F"}));
    }

    std::map<std::vector<std::string>, std::vector<std::uint8_t>> m_expected;
};

// One byte in all six address fields at once, with the location key option on so that the
// follow-up telegram reads its field too; the key changes with the byte. BOS and country
// never reach the audible signal, whatever they hold.
TEST_F(BadInput, EveryByteInTheAddressFieldsSendsWhatTheFieldShows) {
    ClickCheckBox(IDC_ORTSTASTE);
    for (int code = 0x01; code <= 0xFF; ++code) {
        const std::wstring text(1, Cp1252Character(static_cast<unsigned char>(code)));
        for (const int id :
             {IDC_BOS, IDC_LAND, IDC_ORT, IDC_KFZ_HIGH, IDC_KFZ_LOW, IDC_ORTSTASTE_CODE}) {
            Panel().SetText(id, text);
        }
        // What the field shows counts (an upper-case field may have changed a letter).
        const std::wstring shown = Panel().Text(IDC_ORT);
        ASSERT_EQ(shown.size(), 1u) << "byte " << code;
        const std::string hex = TwoHexDigits(HexValueOfOneCharacter(shown[0]));
        const int key = code & 0xF;
        SCOPED_TRACE("byte " + std::to_string(code) + " shown as " + Narrow(shown));
        EXPECT_EQ(PressAndRead(kStatusKeyIds[key]),
                  Expected({"status", std::string(1, kHexDigits[key]), "--follow-up", hex,
                            "--location", hex, "--vehicle", hex + hex}));
        if (HasFailure()) return;
    }
    ExpectThePanelStillWorks();
}

// Three bytes at a time in the alarm number, and the prefix beside it, through both alarm
// keys: a character that is no decimal digit is sent as the digit 0.
TEST_F(BadInput, EveryByteInTheAlarmFieldsSendsTheDigitsTheNumberShows) {
    for (int first = 0x01; first <= 0xFF; first += 3) {
        std::wstring number;
        for (int code = first; code < first + 3 && code <= 0xFF; ++code) {
            number += Cp1252Character(static_cast<unsigned char>(code));
        }
        Panel().SetText(IDC_ALARM_PREFIX, number.substr(0, 2));
        Panel().SetText(IDC_ALARM_NUMBER, number);
        const std::wstring shown = Panel().Text(IDC_ALARM_NUMBER);
        std::string digits;
        for (const wchar_t c : shown) digits += c >= L'0' && c <= L'9' ? static_cast<char>(c) : '0';
        const bool standard = (first / 3) % 2 == 1;
        SCOPED_TRACE("bytes from " + std::to_string(first) + (standard ? ", Standard" : ", Kurz"));
        std::vector<std::string> arguments = {"alarm", digits};
        if (standard) arguments.push_back("--standard");
        EXPECT_EQ(PressAndRead(standard ? IDC_ALARM_STANDARD : IDC_ALARM_SHORT),
                  Expected(arguments));
        if (HasFailure()) return;
    }
    ExpectThePanelStillWorks();
}

// Every byte of the code page in three short texts of at most 99 characters; each is sent
// as the field shows it, control characters, line breaks and the five bytes the code page
// leaves undefined included.
TEST_F(BadInput, EveryByteInTheShortTextIsSentAsTheFieldShowsIt) {
    for (int first = 0x01; first <= 0xFF; first += 99) {
        std::wstring text;
        for (int code = first; code < first + 99 && code <= 0xFF; ++code) {
            text += Cp1252Character(static_cast<unsigned char>(code));
        }
        Panel().SetText(IDC_KURZTEXT, text);
        const std::wstring shown = Panel().Text(IDC_KURZTEXT);
        SCOPED_TRACE("bytes from " + std::to_string(first));
        EXPECT_EQ(shown, text);
        EXPECT_EQ(PressAndRead(IDC_SEND_TEXT), Expected({"text", Narrow(shown)}));
    }
    ExpectThePanelStillWorks();
}

namespace {

// A field that holds more than its limit, set from outside.
struct Overlong {
    const char* name;
    int id;
    std::size_t limit;
    wchar_t fill;
    std::size_t length;
};
QUORVEL_PRINTS_AS_NAME(Overlong)

// What the signal of each key is when the field holds only its first `limit` characters.
std::vector<std::string> TruncatedArguments(const Overlong& field, int key) {
    const std::string kept(field.limit, static_cast<char>(field.fill));
    std::vector<std::string> arguments;
    if (key == IDC_SEND_TEXT) {
        arguments = {"text", field.id == IDC_KURZTEXT
                                 ? kept
                                 : "Dieses Programm erzeugt Kurztext-Telegramme "
                                   "gemaess TR-BOS zur Text-Uebertragung per Funk."};
    } else if (key == IDC_ALARM_SHORT) {
        arguments = {"alarm", field.id == IDC_ALARM_NUMBER ? kept : ""};
    } else {
        arguments = {"status", "2", "--follow-up", field.id == IDC_ORTSTASTE_CODE ? kept : ""};
    }
    // A five-tone call carries no address: quorvel-cli's alarm takes none.
    if (key == IDC_ALARM_SHORT) return arguments;
    if (field.id == IDC_ORT) arguments.insert(arguments.end(), {"--location", kept});
    if (field.id == IDC_KFZ_HIGH) arguments.insert(arguments.end(), {"--vehicle", kept + "61"});
    if (field.id == IDC_KFZ_LOW) arguments.insert(arguments.end(), {"--vehicle", "71" + kept});
    return arguments;
}

}  // namespace

// An entry over its field's limit fails the length check of the panel's exchange: the field
// is cut to its limit, every other field is still read (here the ticked "Ortstaste" box after
// them), and each key sends what the cut entries give and the panel shows.
class OverlongEntry : public BadInput, public ::testing::WithParamInterface<Overlong> {};

TEST_P(OverlongEntry, KeysSendWhatTheTruncatedEntriesGive) {
    const Overlong& field = GetParam();
    ClickCheckBox(IDC_ORTSTASTE);
    Panel().SetText(field.id, std::wstring(field.length, field.fill));
    for (const int key : {IDC_STATUS_2, IDC_SEND_TEXT, IDC_ALARM_SHORT}) {
        SCOPED_TRACE("key " + std::to_string(key));
        EXPECT_EQ(PressAndRead(key), Expected(TruncatedArguments(field, key)));
        EXPECT_TRUE(WaitForLamp(Panel().Item(IDC_LAMP), LampState::kIdle))
            << LampName(ReadLamp(Panel().Item(IDC_LAMP)));
        EXPECT_EQ(Panel().Text(field.id), std::wstring(field.limit, field.fill));
    }
    ASSERT_TRUE(Panel().Press(IDC_RICHTUNG));
    ASSERT_TRUE(Panel().Press(IDC_RICHTUNG));
    ExpectThePanelStillWorks();
}

INSTANTIATE_TEST_SUITE_P(
    Fields, OverlongEntry,
    ::testing::Values(Overlong{"BosByOne", IDC_BOS, 1, L'3', 2},
                      Overlong{"LandFar", IDC_LAND, 1, L'D', 5000},
                      Overlong{"OrtByOne", IDC_ORT, 2, L'7', 3},
                      Overlong{"OrtFar", IDC_ORT, 2, L'7', 5000},
                      Overlong{"KfzLowByOne", IDC_KFZ_LOW, 2, L'4', 3},
                      Overlong{"OrtstasteCodeFar", IDC_ORTSTASTE_CODE, 2, L'C', 300},
                      Overlong{"KurztextByOne", IDC_KURZTEXT, 99, L'W', 100},
                      Overlong{"KurztextFar", IDC_KURZTEXT, 99, L'W', 5000},
                      Overlong{"KfzHighByOne", IDC_KFZ_HIGH, 2, L'A', 3},
                      Overlong{"AlarmPrefixFar", IDC_ALARM_PREFIX, 2, L'7', 300},
                      Overlong{"AlarmNumberByOne", IDC_ALARM_NUMBER, 3, L'5', 4},
                      Overlong{"AlarmNumberFar", IDC_ALARM_NUMBER, 3, L'5', 5000}),
    CaseName());

}  // namespace quorvel
