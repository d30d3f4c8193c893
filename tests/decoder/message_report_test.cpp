/*
 * Checks the text line and the JSON written for decoded messages. The messages are filled in by
 * hand, so no audio or decoding takes part and each field can be set alone. Where the layout as a
 * whole matters the full string is compared, otherwise only the fragment under test is searched
 * for. The failing variants change a message that has just been reported as good, which ties the
 * changed wording to that change.
 */
#include "message_report.h"

#include <gtest/gtest.h>

#include "check_value.h"
#include "test_signals.h"

namespace {

// The frames are fixed and don't encode `text`, so a test can pass any bytes and still expect the
// same frame digits in the JSON.
FmsMessage ShortText(const std::string& text) {
    FmsMessage message;
    message.kind = FmsMessageKind::kShortText;
    message.startSeconds = 1.5;
    message.header = HeardCleanly({3, 0xD, 5, 2, 7, 1, 6, 1, 0xA, 0xF});
    message.textFrames = {HeardCleanly({2, 0, 1, 4, 2, 4, 3, 4, 0xA, 0xE})};
    message.countMatches = true;
    message.text = text;
    return message;
}

TEST(MessageReport, StatusLineAndJson) {
    FmsMessage message;
    // In order: BOS, country, two location digits, four vehicle digits, status, and a last nibble
    // holding direction and flags. 0xD has bit 1 clear, reported as to the control centre, and the
    // other three bits set, reported as BK, TKI1 and TKI2.
    message.header = HeardCleanly({3, 0xD, 5, 2, 7, 1, 6, 1, 2, 0xD});
    EXPECT_EQ(DescribeFmsMessage(message),
              "0.000 s  FMS status 2 (Bereit Wache)  BOS 3 (BKA)  country D (Bayern 2)  location 52  "
              "vehicle 7161  "
              "\"zur Leitstelle\"  BK TKI1 TKI2  check valid");
    // `frame` has twelve digits: the ten nibbles above and then F1, which the test doesn't pass in
    // itself.
    EXPECT_EQ(FmsMessageJson(message),
              "{\"type\":\"fms_status\",\"time\":0.000,\"bos\":\"3\",\"bos_name\":\"BKA\","
              "\"country\":\"D\",\"country_name\":\"Bayern 2\",\"location\":\"52\","
              "\"vehicle\":\"7161\",\"status\":\"2\",\"status_name\":\"Bereit Wache\","
              "\"direction\":\"to_control_centre\",\"bk\":true,\"tki1\":true,\"tki2\":true,"
              "\"frame\":\"3D5271612DF1\",\"check_holds\":true,\"check_valid\":true,\"valid\":true}");
    // Only the verdict is cleared; the check digits still match. The report has to keep the two
    // apart, hence "holds, but too noisy".
    message.header.checkValid = false;
    EXPECT_NE(DescribeFmsMessage(message).find("check INVALID (holds, but too noisy to trust)"), std::string::npos);
}

TEST(MessageReport, FollowUp) {
    FmsMessage message;
    message.kind = FmsMessageKind::kStatusWithFollowUp;
    // The last nibble, 0x2, is the reverse of 0xD: bit 1 set means to the vehicle, and no flag is
    // set.
    message.header = HeardCleanly({3, 0xD, 5, 2, 7, 1, 6, 1, 0xA, 0x2});
    message.followUpKey = 2;
    // Reported in hexadecimal, so 0x12 appears as 12 and not as 18.
    message.followUpCode = 0x12;
    message.followUpClear = true;
    const std::string line = DescribeFmsMessage(message);
    EXPECT_NE(line.find("\"zum Fahrzeug\"  no flags"), std::string::npos) << line;
    EXPECT_NE(line.find("follow-up: key 2, location key code 12 (cut off, no check value)"), std::string::npos);
    const std::string json = FmsMessageJson(message);
    EXPECT_NE(json.find("\"type\":\"fms_status_follow_up\""), std::string::npos);
    EXPECT_NE(json.find("\"follow_up_key\":\"2\",\"location_key_code\":\"12\",\"follow_up_clear\":true,"
                        "\"valid\":true}"),
              std::string::npos)
        << json;
    // The header stays good, yet an unclear follow-up alone makes the whole message invalid.
    message.followUpClear = false;
    EXPECT_NE(DescribeFmsMessage(message).find("(cut off, no check value; too noisy to trust)"), std::string::npos);
    EXPECT_FALSE(message.Valid());
}

// Code page 1252 text: shown as UTF-8, with quotes, backslashes and control characters
// escaped so that each message stays on one line; the JSON also carries the bytes.
TEST(MessageReport, ShortTextEscapingAndCodePage) {
    // The literal is split after \xDC because b is a hex digit and would be read as part of the
    // escape.
    const std::string text = "\xDC" "bung \"1\"\\\r\n\x01\x81\x80";
    const FmsMessage message = ShortText(text);
    const std::string line = DescribeFmsMessage(message);
    // 0x80 is the euro sign in code page 1252 and becomes three UTF-8 bytes. 0x81 has no character
    // there, so the line shows it as an escape.
    EXPECT_NE(line.find("FMS short text \"\xC3\x9C" "bung \\\"1\\\"\\\\\\r\\n\\x01\\x81\xE2\x82\xAC\""),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("header check valid, text checks 1 of 1 valid"), std::string::npos);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const std::string json = FmsMessageJson(message);
    EXPECT_NE(json.find("\"text\":\"\xC3\x9C" "bung \\\"1\\\"\\\\\\r\\n\\u0001\xC2\x81\xE2\x82\xAC\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"text_hex\":\"DC62756E67202231225C0D0A018180\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"text_frames\":[{\"frame\":\"20142434AE01\",\"valid\":true}]"), std::string::npos);
    EXPECT_NE(json.find("\"count_matches\":true,\"valid\":true}"), std::string::npos);
}

TEST(MessageReport, ZveiCall) {
    ZveiCall call;
    call.startSeconds = 2.25;
    // The repeat tone stands for the digit before it, so `digits` has 1 where `tones` shows R.
    call.tones = {7, 1, kRepeatTone, 2, 3};
    call.digits = "71123";
    EXPECT_EQ(DescribeZveiCall(call), "2.250 s  ZVEI 71123  tones 71R23");
    EXPECT_EQ(ZveiCallJson(call),
              "{\"type\":\"zvei\",\"time\":2.250,\"digits\":\"71123\",\"tones\":\"71R23\",\"valid\":true}");
    // A repeat tone in first place has no digit to repeat, hence the question mark.
    call.tones[0] = kRepeatTone;
    call.digits = "?1123";
    EXPECT_NE(DescribeZveiCall(call).find("INVALID"), std::string::npos);
}

}  // namespace
