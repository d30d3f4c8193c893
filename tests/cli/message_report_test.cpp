/*
 * Pins the exact text line and JSON line that the report functions produce for FMS messages and
 * five-tone calls. Messages are filled in field by field instead of being decoded from sound, so
 * the validity flags, texts and digits are inputs that a test can set against each other. Most
 * cases render one message both ways, then change a field or two and render it again, so later
 * expectations depend on the earlier changes. Whole strings are compared, which makes spacing, key
 * order and the closing newline of the JSON part of what is tested.
 */
#include "report/message_report.h"

#include <gtest/gtest.h>

#include "tests/support/test_signals.h"

namespace quorvel {

namespace {

// Builds a short text whose header and single text frame are fixed: the frame is not encoded from
// the text argument, so the reported text and the reported frames can be checked independently.
// Status nibble A with flag nibble F reads as "Vorbertg TXT", to the vehicle, with BK, TKI1 and
// TKI2 set.
messages::FmsMessage ShortText(const std::string& text) {
    messages::FmsMessage message;
    message.kind = messages::FmsMessageKind::kShortText;
    message.startSeconds = 1.5;
    message.header = HeardCleanly({3, 0xD, 5, 2, 7, 1, 6, 1, 0xA, 0xF});
    message.textFrames = {HeardCleanly({2, 0, 1, 4, 2, 4, 3, 4, 0xA, 0xE})};
    message.countMatches = true;
    message.text = text;
    return message;
}

// The argument affects only the follow-up; the header is heard cleanly either way. Flag nibble 2
// has just the direction bit set, hence "zum Fahrzeug" with "no flags".
messages::FmsMessage FollowUp(bool clear) {
    messages::FmsMessage message;
    message.kind = messages::FmsMessageKind::kStatusWithFollowUp;
    message.startSeconds = 0.25;
    message.header = HeardCleanly({3, 0xD, 5, 2, 7, 1, 6, 1, 0xA, 0x2});
    message.followUpKey = 2;
    // Reported as hexadecimal digits, so 0x12 appears as "12", not 18.
    message.followUpCode = 0x12;
    message.followUpClear = clear;
    return message;
}

TEST(MessageReport, StatusLineAndJson) {
    messages::FmsMessage message;
    // Ten nibbles in reporting order: BOS 3, country D, location 52, vehicle 7161, status 2, then
    // flags. Flag nibble D is binary 1101: bit 0 is BK, bits 2 and 3 are TKI1 and TKI2, and the
    // clear bit 1 means towards the control centre. The reported frame has two more digits, F1,
    // the check nibbles.
    message.header = HeardCleanly({3, 0xD, 5, 2, 7, 1, 6, 1, 2, 0xD});
    EXPECT_EQ(
        report::DescribeFmsMessage(message),
        "0.000 s  FMS status 2 (Bereit Wache)  BOS 3 (BKA)  country D (Bayern 2)  location 52  "
        "vehicle 7161  \"zur Leitstelle\"  BK TKI1 TKI2  check valid");
    EXPECT_EQ(
        report::JsonLine(report::FmsMessageJson(message)),
        "{\"type\":\"fms_status\",\"time\":0.0,\"bos\":\"3\",\"bos_name\":\"BKA\","
        "\"country\":\"D\",\"country_name\":\"Bayern 2\",\"location\":\"52\","
        "\"vehicle\":\"7161\",\"status\":\"2\",\"status_name\":\"Bereit Wache\","
        "\"direction\":\"to_control_centre\",\"bk\":true,\"tki1\":true,\"tki2\":true,"
        "\"frame\":\"3D5271612DF1\",\"check_holds\":true,\"check_valid\":true,\"valid\":true}\n");

    // A check value that holds but was heard too noisily, and one that fails.
    message.header.checkValid = false;
    EXPECT_EQ(
        report::DescribeFmsMessage(message),
        "0.000 s  FMS status 2 (Bereit Wache)  BOS 3 (BKA)  country D (Bayern 2)  location 52  "
        "vehicle 7161  \"zur Leitstelle\"  BK TKI1 TKI2  check INVALID (holds, but too noisy to "
        "trust)");
    message.header.checkHolds = false;
    // Binary 0011 keeps BK, drops both TKI bits and sets the direction bit. The status name
    // depends on direction as well as number, so status 2 changes from "Bereit Wache" to
    // "Einrucken/Abbr". The frame now ends in 23F1 where it ended in 2DF1.
    message.header.nibbles[9] = 0x3;  // BK and "zum Fahrzeug"; the check nibbles stay
    EXPECT_EQ(
        report::DescribeFmsMessage(message),
        "0.000 s  FMS status 2 (Einrucken/Abbr)  BOS 3 (BKA)  country D (Bayern 2)  location 52  "
        "vehicle 7161  \"zum Fahrzeug\"  BK  check INVALID");
    EXPECT_EQ(report::JsonLine(report::FmsMessageJson(message)),
              "{\"type\":\"fms_status\",\"time\":0.0,\"bos\":\"3\",\"bos_name\":\"BKA\","
              "\"country\":\"D\",\"country_name\":\"Bayern 2\",\"location\":\"52\","
              "\"vehicle\":\"7161\",\"status\":\"2\",\"status_name\":\"Einrucken/Abbr\","
              "\"direction\":\"to_vehicle\",\"bk\":true,\"tki1\":false,\"tki2\":false,"
              "\"frame\":\"3D52716123F1\",\"check_holds\":false,\"check_valid\":false,\"valid\":"
              "false}\n");
}

TEST(MessageReport, FollowUp) {
    const messages::FmsMessage clear = FollowUp(true);
    EXPECT_EQ(
        report::DescribeFmsMessage(clear),
        "0.250 s  FMS status A (Vorbertg TXT)  BOS 3 (BKA)  country D (Bayern 2)  location 52  "
        "vehicle 7161  "
        "\"zum Fahrzeug\"  no flags  check valid  follow-up: key 2, location key code 12 "
        "(sent without a check value)");
    EXPECT_EQ(report::JsonLine(report::FmsMessageJson(clear)),
              "{\"type\":\"fms_status_follow_up\",\"time\":0.25,\"bos\":\"3\",\"bos_name\":\"BKA\","
              "\"country\":\"D\",\"country_name\":\"Bayern 2\",\"location\":\"52\","
              "\"vehicle\":\"7161\",\"status\":\"A\",\"status_name\":\"Vorbertg TXT\","
              "\"direction\":\"to_vehicle\",\"bk\":false,\"tki1\":false,\"tki2\":false,"
              "\"frame\":\"3D527161A2F5\",\"check_holds\":true,"
              "\"check_valid\":true,\"follow_up_key\":\"2\",\"location_key_code\":\"12\","
              "\"follow_up_clear\":true,\"valid\":true}\n");

    const messages::FmsMessage noisy = FollowUp(false);
    EXPECT_EQ(
        report::DescribeFmsMessage(noisy),
        "0.250 s  FMS status A (Vorbertg TXT)  BOS 3 (BKA)  country D (Bayern 2)  location 52  "
        "vehicle 7161  "
        "\"zum Fahrzeug\"  no flags  check valid  follow-up: key 2, location key code 12 "
        "(sent without a check value; too noisy to trust)");
    // A noisy follow-up makes the whole message invalid even though the header's own check is
    // valid.
    EXPECT_FALSE(noisy.Valid());
}

// Code page 1252 text: shown as UTF-8, with quotes, backslashes and control characters
// escaped so that each message stays on one line; the JSON also carries the bytes.
TEST(MessageReport, ShortTextEscapingAndCodePage) {
    // The literal is split after \xDC because a hex escape takes in every hex digit that follows,
    // and the "b" of "bung" is one. The expected strings are split after \x9C for the same reason.
    const std::string text =
        "\xDC"
        "bung \"1\"\\\r\n\x01\x81\x80";
    const messages::FmsMessage message = ShortText(text);
    // Byte DC becomes C3 9C and 80 becomes the euro sign, E2 82 AC. Code page 1252 assigns no
    // character to 81, so the text line shows it as the escape \x81, just as it shows control
    // character 01.
    EXPECT_EQ(report::DescribeFmsMessage(message),
              "1.500 s  FMS short text \"\xC3\x9C"
              "bung \\\"1\\\"\\\\\\r\\n\\x01\\x81\xE2\x82\xAC\"  "
              "BOS 3 (BKA)  country D (Bayern 2)  location 52  vehicle 7161  \"zum Fahrzeug\"  BK "
              "TKI1 TKI2  "
              "header check valid, text checks 1 of 1 valid");
    EXPECT_EQ(report::JsonLine(report::FmsMessageJson(message)),
              "{\"type\":\"fms_short_text\",\"time\":1.5,\"bos\":\"3\",\"bos_name\":\"BKA\","
              "\"country\":\"D\",\"country_name\":\"Bayern 2\",\"location\":\"52\","
              "\"vehicle\":\"7161\",\"status\":\"A\",\"status_name\":\"Vorbertg TXT\","
              "\"direction\":\"to_vehicle\",\"bk\":true,\"tki1\":true,\"tki2\":true,"
              "\"frame\":\"3D527161AF01\",\"check_holds\":true,"
              "\"check_valid\":true,"
              "\"text\":\"\xC3\x9C"
              "bung \\\"1\\\"\\\\\\r\\n\\u0001\xC2\x81\xE2\x82\xAC\","
              "\"text_hex\":\"DC62756E67202231225C0D0A018180\","
              "\"text_frames\":[{\"frame\":\"20142434AE01\",\"valid\":true}],"
              "\"count_open\":false,\"count_matches\":true,\"valid\":true}\n");

    messages::FmsMessage miscounted = ShortText("Hi");
    miscounted.countMatches = false;
    miscounted.textFrames.push_back(HeardCleanly({0, 0, 0, 0, 0, 0, 0, 0, 0xA, 0xE}));
    // Clearing checkValid alone is enough to give "1 of 2 valid": the tally goes by that flag. The
    // count mismatch is reported separately, after the tally.
    miscounted.textFrames.back().checkValid = false;
    EXPECT_EQ(report::DescribeFmsMessage(miscounted),
              "1.500 s  FMS short text \"Hi\"  BOS 3 (BKA)  country D (Bayern 2)  location 52  "
              "vehicle 7161  "
              "\"zum Fahrzeug\"  BK TKI1 TKI2  header check valid, text checks 1 of 2 valid, "
              "count slot does not match");
}

TEST(MessageReport, FiveToneCall) {
    messages::FiveToneCall call;
    call.startSeconds = 2.25;
    // The repeat tone stands for the digit before it, so 7 1 R 2 3 reads as 71123, while the tones
    // field still shows the R.
    call.tones = {7, 1, air::kRepeatTone, 2, 3};
    call.digits = "71123";
    EXPECT_EQ(report::DescribeFiveToneCall(call), "2.250 s  ZVEI1 71123  tones 71R23");
    EXPECT_EQ(report::JsonLine(report::FiveToneCallJson(call)),
              "{\"type\":\"five_tone\",\"standard\":\"ZVEI1\",\"time\":2.25,\"digits\":\"71123\","
              "\"tones\":\"71R23\","
              "\"valid\":true}\n");
    // A leading repeat tone has no digit to repeat, so its place in the digits is "?"; the later R
    // still follows a 1 and reads as 1. The call is reported but marked invalid.
    call.tones[0] = air::kRepeatTone;
    call.digits = "?1123";
    EXPECT_EQ(report::DescribeFiveToneCall(call),
              "2.250 s  ZVEI1 ?1123  tones R1R23  INVALID: begins with the repeat tone");
    EXPECT_EQ(report::JsonLine(report::FiveToneCallJson(call)),
              "{\"type\":\"five_tone\",\"standard\":\"ZVEI1\",\"time\":2.25,\"digits\":\"?1123\","
              "\"tones\":\"R1R23\","
              "\"valid\":false}\n");

    // Tones that fit several standards: those that read the same digits share the name, the
    // others follow with their digits.
    call.tones = {7, 1, 2, 3, 4};
    call.digits = "71234";
    // Entries 1 and 3 of the standards table must remain ZVEI2 and DZVEI for the expected names to
    // hold. ZVEI2 reads the same 71234 and so joins the name as "ZVEI1/ZVEI2"; DZVEI reads 82345
    // and follows after "or". The JSON does not merge them: both appear under also_fits, each with
    // its own digits and tones.
    call.alsoFits = {{&air::kFiveToneStandards[1], call.tones, "71234"},
                     {&air::kFiveToneStandards[3], {8, 2, 3, 4, 5}, "82345"}};
    EXPECT_EQ(report::DescribeFiveToneCall(call),
              "2.250 s  ZVEI1/ZVEI2 71234  tones 71234  or DZVEI 82345");
    EXPECT_EQ(
        report::JsonLine(report::FiveToneCallJson(call)),
        "{\"type\":\"five_tone\",\"standard\":\"ZVEI1\",\"time\":2.25,\"digits\":\"71234\","
        "\"tones\":\"71234\",\"also_fits\":[{\"standard\":\"ZVEI2\",\"digits\":\"71234\","
        "\"tones\":\"71234\"},{\"standard\":\"DZVEI\",\"digits\":\"82345\",\"tones\":\"82345\"}],"
        "\"valid\":true}\n");
}

}  // namespace

}  // namespace quorvel
