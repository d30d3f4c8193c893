/*
 * Holds three line formatters, for FMS telegrams, five-tone calls and POCSAG pages, to the exact
 * text they must return, down to padding, tabs and the closing line break. No signal is decoded
 * here: each test fills a message struct by hand, passes it to the formatter and compares the
 * string. FMS headers come from HeardCleanly, which turns ten hex digits into a header whose check
 * is valid, and a test clears checkValid afterwards to get a telegram that failed it. Times are
 * left unset, so Quorvel's own lines start at 0.000 s.
 */
#include "report/multimon_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "report/pocsag_report.h"
#include "telegram/pocsag_text.h"

#include "tests/support/test_signals.h"

namespace quorvel {

namespace {

// Lines multimon-ng 1.2.0 printed for these telegrams (tools/multimon/compare.sh compares
// the two decoders on every code).
TEST(MultimonFormat, StatusLinesAsTheFieldDecoderPrintsThem) {
    // The ten hex digits in the order the line explains them: service, country, two of location,
    // four of vehicle, status, and a last digit of flags.
    struct Case {
        std::array<std::uint8_t, 10> positions;
        const char* line;
    };
    // The long hex number holds the positions backwards, after two leading digits that are not
    // among them: 3 D 5 2 7 1 6 1 2 D ends 1fd2161725d3 as d2161725d3. In the last position, bit 1
    // is the direction and the top two bits the number before the Roman numeral: D is 1101, so
    // 0=FZG->LST and 3=IV, while 2 is 0010, so 1=LST->FZG and 0=I. The location is shown in hex,
    // with a space for a leading zero, and in three decimal digits: 0 F gives 0x f=015. Names are
    // padded to 14, 16 and 14 characters.
    const Case cases[] = {
        {{3, 0xD, 5, 2, 7, 1, 6, 1, 2, 0xD},
         "FMS: 1fd2161725d3 (3=BKA           \td=Bayern 2        \tOrt 0x52=082\tFZG 7161\t"
         "Status 2=Bereit Wache  \t0=FZG->LST\t3=IV (mit NA,mit SIGNAL)\t) CRC correct\n"},
        {{3, 0xD, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 3, 0xD},
         "FMS: 3ed3fedcbad3 (3=BKA           \td=Bayern 2        \tOrt 0xab=171\tFZG cdef\t"
         "Status 3=Einsatz Ab    \t0=FZG->LST\t3=IV (mit NA,mit SIGNAL)\t) CRC correct\n"},
        {{3, 0xD, 0, 0xF, 0, 0, 0, 9, 3, 0xD},
         "FMS: 44d39000f0d3 (3=BKA           \td=Bayern 2        \tOrt 0x f=015\tFZG 0009\t"
         "Status 3=Einsatz Ab    \t0=FZG->LST\t3=IV (mit NA,mit SIGNAL)\t) CRC correct\n"},
        {{0xF, 0, 0, 0, 0, 0, 0, 0, 0xF, 2},
         "FMS: 252f0000000f (f=FernWirk      \t0=Sachsen         \tOrt 0x 0=000\tFZG 0000\t"
         "Status f=AutomatQuittun\t1=LST->FZG\t0=I  (ohneNA,ohneSIGNAL)\t) CRC correct\n"},
        {{9, 0xE, 7, 1, 6, 1, 0xF, 0xF, 0xE, 4},
         "FMS: 4e4eff1617e9 (9=Rotkreuz      \te=Meckl-Vorpommern\tOrt 0x71=113\tFZG 61ff\t"
         "Status e=AutomatQuittun\t0=FZG->LST\t1=II (ohneNA,mit SIGNAL)\t) CRC correct\n"},
        {{3, 0xD, 5, 2, 7, 1, 6, 1, 0xA, 8},
         "FMS: 638a161725d3 (3=BKA           \td=Bayern 2        \tOrt 0x52=082\tFZG 7161\t"
         "Status a=Vorbertg Folge\t0=FZG->LST\t2=III(mit NA,ohneSIGNAL)\t) CRC correct\n"},
    };
    for (const Case& c : cases) {
        messages::FmsMessage message;
        message.header = HeardCleanly(c.positions);
        EXPECT_EQ(report::MultimonFmsLines(message), c.line);
    }
}

// Pipelines take every "FMS: " line as a telegram with a correct check value: a telegram
// that is not valid, and what those lines cannot carry, go on lines of Quorvel's own.
TEST(MultimonFormat, OwnLinesForWhatTheFieldDecoderLinesCannotCarry) {
    // The same telegram as the first case above; below it must reappear unchanged in front of the
    // follow-up line.
    const std::string statusLine =
        "FMS: 1fd2161725d3 (3=BKA           \td=Bayern 2        \tOrt 0x52=082\tFZG 7161\t"
        "Status 2=Bereit Wache  \t0=FZG->LST\t3=IV (mit NA,mit SIGNAL)\t) CRC correct\n";
    messages::FmsMessage noisy;
    noisy.header = HeardCleanly({3, 0xD, 5, 2, 7, 1, 6, 1, 2, 0xD});
    // Only the flag changes, so the digits still satisfy the check value, which is why the line
    // says that it holds. Comparing the whole output also proves that no "FMS: " line goes with
    // it.
    noisy.header.checkValid = false;
    EXPECT_EQ(report::MultimonFmsLines(noisy),
              "Quorvel: 0.000 s  FMS status 2 (Bereit Wache)  BOS 3 (BKA)  country D (Bayern 2)  "
              "location 52  vehicle 7161  \"zur Leitstelle\"  BK TKI1 TKI2  check INVALID "
              "(holds, but too noisy to trust)\n");

    messages::FmsMessage followUp;
    followUp.kind = messages::FmsMessageKind::kStatusWithFollowUp;
    followUp.header = HeardCleanly({3, 0xD, 5, 2, 7, 1, 6, 1, 2, 0xD});
    followUp.followUpKey = 7;
    followUp.followUpCode = 0x4F;
    followUp.followUpClear = true;
    const std::string lines = report::MultimonFmsLines(followUp);
    // Cutting at the length of the status line checks both that the follow-up leaves that line
    // untouched and that nothing stands between the two.
    EXPECT_EQ(lines.substr(0, statusLine.size()), statusLine);
    EXPECT_EQ(lines.substr(statusLine.size()),
              "Quorvel: 0.000 s  FMS status 2 (Bereit Wache)  BOS 3 (BKA)  country D (Bayern 2)  "
              "location 52  vehicle 7161  \"zur Leitstelle\"  BK TKI1 TKI2  check valid  "
              "follow-up: key 7, location key code 4F (sent without a check value)\n");

    // A short text whose header was heard but whose text was not: the header line stays.
    messages::FmsMessage text;
    text.kind = messages::FmsMessageKind::kShortText;
    text.header = HeardCleanly({3, 0xD, 5, 2, 7, 1, 6, 1, 0xA, 0xE});
    text.textFrames = {HeardCleanly({2, 0, 1, 4, 2, 4, 3, 4, 0xA, 0xE})};
    // Header and text frames each have their own flag: with only the frame's cleared, the "FMS: "
    // line still comes first and the text follows on an own line.
    text.textFrames[0].checkValid = false;
    text.text = "A";
    const std::string textLines = report::MultimonFmsLines(text);
    EXPECT_EQ(textLines.find("FMS: "), 0u) << textLines;
    // Last digit E is 1110, so the direction is 1. Status a is named "Vorbertg TXT" here, but
    // "Vorbertg Folge" in the table above, where the direction is 0.
    EXPECT_NE(textLines.find("\tStatus a=Vorbertg TXT  \t1=LST->FZG\t"), std::string::npos);
    EXPECT_NE(textLines.find("\nQuorvel: 0.000 s  FMS short text \"A\"  "), std::string::npos);
    // Once the header fails too, not even its line may remain.
    text.header.checkValid = false;
    EXPECT_EQ(report::MultimonFmsLines(text).find("Quorvel: "), 0u);
    EXPECT_EQ(report::MultimonFmsLines(text).find("FMS: "), std::string::npos);
}

TEST(MultimonFormat, ZveiLinesWithTheRepeatAsE) {
    struct Case {
        air::ToneDigits tones;
        const char* line;
    };
    // The repeat tone is printed where it was heard and not resolved to its digit: 71123 is sent
    // as 7 1 R 2 3 and gives 71E23. In 71000 the third zero is a plain 0 again, hence 710E0.
    const Case cases[] = {
        {{7, 1, air::kRepeatTone, 2, 3}, "ZVEI1: 71E23\n"},
        {{7, 1, 0, air::kRepeatTone, 0}, "ZVEI1: 710E0\n"},
        // Not a valid call, but multimon-ng prints what it heard all the same.
        {{air::kRepeatTone, 1, 2, 3, 4}, "ZVEI1: E1234\n"},
    };
    for (const Case& c : cases) {
        messages::FiveToneCall call;
        call.tones = c.tones;
        EXPECT_EQ(report::MultimonFiveToneLine(call), c.line);
    }
}

// Lines multimon-ng 1.2.0 printed for these message words with -f alpha or -f numeric, and
// with -C DE (tools/multimon/compare.sh compares the two decoders on whole recordings).
TEST(MultimonFormat, PocsagLinesFromTheMessageWords) {
    using Type = messages::PocsagMessageType;
    using Charset = report::MultimonCharset;
    // The literal is split after \x9C because the b of "bung" is a hex digit and would be read as
    // part of the escape. The encoder ends the text with the EOT seen in the expected lines.
    const std::vector<std::uint32_t> german =
        telegram::EncodePocsagAlphanumeric(
            "Probealarm \xC3\x9C"
            "bung \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xC3\x84\xC3\x96")
            .value();
    struct Case {
        int bitRate;
        std::uint32_t ric;
        int function;
        std::vector<std::uint32_t> words;
        Type type;
        Charset charset;
        const char* line;
    };
    // Each word carries 20 bits, sent highest first, while characters are read lowest bit first,
    // across word borders. Alphanumeric takes 7 bits: two words give 40 bits, so five characters,
    // and the last 5 bits are dropped. 0xA0A0A starts 1010000, which is 5, ENQ. Numeric takes 4
    // bits: A is 1010, read as 5, and F is 15, printed as [. The address is right-aligned to seven
    // places, and a tone-only line keeps the space after its function.
    const Case cases[] = {
        {1200,
         1234567,
         3,
         {0x00000, 0x00000},
         Type::kAlphanumeric,
         Charset::kDefault,
         "POCSAG1200: Address: 1234567  Function: 3  Alpha:   <NUL><NUL><NUL><NUL><NUL>\n"},
        {1200,
         1234567,
         3,
         {0x00000, 0x00000},
         Type::kNumeric,
         Charset::kDefault,
         "POCSAG1200: Address: 1234567  Function: 3  Numeric: 0000000000\n"},
        {1200,
         99,
         3,
         {0xA0A0A, 0xFFFFF, 0x12345},
         Type::kAlphanumeric,
         Charset::kDefault,
         "POCSAG1200: Address:      99  Function: 3  Alpha:   "
         "<ENQ><LF>T<DEL><DEL><US><DC2><SYN>\n"},
        {1200,
         99,
         3,
         {0xA0A0A, 0xFFFFF, 0x12345},
         Type::kNumeric,
         Charset::kDefault,
         "POCSAG1200: Address:      99  Function: 3  Numeric: 50505[[[[[84 2.\n"},
        {512,
         1234567,
         3,
         {0xFFFFF, 0x7F7F7, 0xABCDE},
         Type::kAlphanumeric,
         Charset::kGerman,
         "POCSAG512: Address: 1234567  Function: 3  Alpha:   <DEL><DEL>?<DEL>\xC3\x9F=uY\n"},
        {512,
         1234567,
         3,
         {0xFFFFF, 0x7F7F7, 0xABCDE},
         Type::kNumeric,
         Charset::kDefault,
         "POCSAG512: Address: 1234567  Function: 3  Numeric: [[[[[][][]5-3U7\n"},
        {2400,
         8,
         3,
         {0x50A05, 0x0A1C0},
         Type::kAlphanumeric,
         Charset::kDefault,
         "POCSAG2400: Address:       8  Function: 3  Alpha:   <LF><LF>((8\n"},
        {2400,
         8,
         3,
         {0x50A05, 0x0A1C0},
         Type::kNumeric,
         Charset::kGerman,
         "POCSAG2400: Address:       8  Function: 3  Numeric: .050.05830\n"},
        {1200, 1234567, 0, german, Type::kAlphanumeric, Charset::kDefault,
         "POCSAG1200: Address: 1234567  Function: 0  Alpha:   Probealarm ]bung {|}~ [\\<EOT>\n"},
        {1200, 1234567, 0, german, Type::kAlphanumeric, Charset::kGerman,
         "POCSAG1200: Address: 1234567  Function: 0  Alpha:   Probealarm \xC3\x9C"
         "bung \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xC3\x84\xC3\x96<EOT>\n"},
        {2400,
         1234,
         2,
         {},
         Type::kToneOnly,
         Charset::kDefault,
         "POCSAG2400: Address:    1234  Function: 2 \n"},
    };
    for (const Case& c : cases) {
        messages::PocsagMessage message;
        message.bitRate = c.bitRate;
        message.ric = c.ric;
        message.function = c.function;
        // Only the raw words are set, no decoded text, so the formatter must read the characters
        // from them itself.
        message.information = c.words;
        message.type = c.type;
        // The charset belongs to the call, not to the message: the same German words print ] by
        // default and Ü with kGerman.
        EXPECT_EQ(report::PocsagMultimonLine(message, c.charset), c.line);
    }
}

}  // namespace

}  // namespace quorvel
