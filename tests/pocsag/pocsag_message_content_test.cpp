// How the receiver reads a message's words: alphanumeric texts however other encoders end
// them, numeric messages as digits, and as the pager is programmed when told.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "air/pocsag_air_format.h"
#include "receive/pocsag/pocsag_message_content.h"
#include "telegram/pocsag_codeword.h"
#include "telegram/pocsag_text.h"
#include "tests/pocsag/pocsag_signals.h"
#include "tests/pocsag/pocsag_text_endings.h"

namespace quorvel {

namespace {

using Words = std::vector<std::uint32_t>;

// The words of `utf8` ended as `end`; fails the test when the text cannot be sent.
Words EndedWords(const std::string& utf8, TextEnd end) {
    const std::optional<Words> words = OtherEncoderWords(utf8, end);
    EXPECT_TRUE(words) << utf8;
    return words.value_or(Words{});
}

// Alarm texts as control centres send them, each ended in every way: read as the text sent.
TEST(PocsagMessageContent, TextsOfOtherEncodersReadAsText) {
    const char* texts[] = {"Probealarm",
                           "Alarm",
                           "Feuer",
                           "\xC3\x9C"
                           "bung",
                           "Test",
                           "RD 1 Notfall",
                           "H1 \xC3\x96lspur",
                           "B3 Wohnungsbrand Hauptstr. 12",
                           "F2 Kaminbrand"};
    for (const char* text : texts) {
        for (const TextEnd end : {TextEnd::kEotFill, TextEnd::kEotThenZeros, TextEnd::kNulThenZeros,
                                  TextEnd::kNothing}) {
            SCOPED_TRACE(std::string(text) + ", " + TextEndName(end));
            messages::PocsagMessage message;
            message.information = EndedWords(text, end);
            receive::pocsag::ReadPocsagContent(messages::PocsagTypeChoice::kAuto, message);
            EXPECT_EQ(message.type, messages::PocsagMessageType::kAlphanumeric);
            EXPECT_EQ(message.text, text);
        }
    }
}

// Numeric messages, filled with spaces as every encoder does, stay numeric; told what the
// pager is programmed for, the receiver reads the words so whatever they look like.
TEST(PocsagMessageContent, NumericMessagesAndTheTypeAsProgrammed) {
    for (const char* digits :
         {"0815", "112", "19222", "1234567890", "U-()", "0", "00000", "4711 0815 112"}) {
        SCOPED_TRACE(digits);
        messages::PocsagMessage message;
        message.information = telegram::EncodePocsagNumeric(digits).value();
        receive::pocsag::ReadPocsagContent(messages::PocsagTypeChoice::kAuto, message);
        EXPECT_EQ(message.type, messages::PocsagMessageType::kNumeric);
        EXPECT_EQ(message.text, digits);
        receive::pocsag::ReadPocsagContent(messages::PocsagTypeChoice::kAlphanumeric, message);
        EXPECT_EQ(message.type, messages::PocsagMessageType::kAlphanumeric);
    }
    messages::PocsagMessage text;
    text.information = EndedWords("Probealarm", TextEnd::kNothing);
    receive::pocsag::ReadPocsagContent(messages::PocsagTypeChoice::kNumeric, text);
    EXPECT_EQ(text.type, messages::PocsagMessageType::kNumeric);
    EXPECT_EQ(text.text, "059(U5 5)03U3 2(6300");
    messages::PocsagMessage toneOnly;
    receive::pocsag::ReadPocsagContent(messages::PocsagTypeChoice::kAlphanumeric, toneOnly);
    EXPECT_EQ(toneOnly.type, messages::PocsagMessageType::kToneOnly);
}

// The whole way through the receiver: a call from an encoder that ends its text with zeros.
TEST(PocsagMessageContent, ReceivedCallOfAnotherEncoder) {
    messages::PocsagCall call;
    call.ric = 1234567;
    call.text = "Probealarm";
    std::vector<std::uint32_t> codewords = PocsagCodewords({call});
    const Words words = EndedWords(call.text, TextEnd::kNothing);
    std::size_t next = 0;
    for (std::uint32_t& codeword : codewords) {
        if (!telegram::IsPocsagMessageCodeword(codeword)) continue;
        codeword = next < words.size() ? telegram::MakePocsagMessageCodeword(words[next])
                                       : air::kPocsagIdleCodeword;
        ++next;
    }
    const std::vector<messages::PocsagMessage> received =
        ReceivePocsag(PocsagAudio(codewords, 1200, 22050, false), 22050, 4096);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].type, messages::PocsagMessageType::kAlphanumeric);
    EXPECT_EQ(received[0].text, "Probealarm");
}

}  // namespace

}  // namespace quorvel
