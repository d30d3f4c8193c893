/*
 * Presents a POCSAG message as a text line, a JSON object or a line in multimon-ng's layout. The
 * first two show the text already held in the message; the last reads the information words again,
 * because its signs for digits and control characters differ. A message that is not valid gets the
 * prefixed text line in place of that layout.
 */
#include "report/pocsag_report.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "air/code_page_1252.h"
#include "air/pocsag_air_format.h"
#include "air/utf8_code_points.h"
#include "report/figure_text.h"
#include "report/line_escape.h"
#include "telegram/pocsag_text.h"

namespace quorvel::report {

namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::string Address(const messages::PocsagMessage& message) {
    // The function letter follows the number without a space, as in "1234567A".
    return std::to_string(message.ric) + messages::PocsagFunctionLetter(message.function);
}

// Indexed by the character code itself, so the order matters, and the table's size is also the
// bound that MultimonCharacters tests against.
constexpr const char* kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                           "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                           "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                           "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// multimon-ng's digits for the 16 values; its last two signs are the other way round
// from the numeric code's ( and ).
constexpr char kMultimonDigits[] = "0123456789.U -][";

constexpr std::uint8_t kDelete = 0x7F;

std::string MultimonDigits(const std::vector<std::uint32_t>& words) {
    std::string text;
    // Each code must be below 16 to stay within the table; 10 gives the full stop and 11 gives U.
    for (const std::uint8_t code : telegram::PocsagDigitCodes(words)) text += kMultimonDigits[code];
    return text;
}

std::string MultimonCharacters(const std::vector<std::uint32_t>& words, MultimonCharset charset) {
    std::string text;
    for (const std::uint8_t code : telegram::PocsagCharacterCodes(words)) {
        // Control codes and DEL are spelt out as names, so a line feed in the text becomes "<LF>"
        // and cannot break the line.
        if (code < std::size(kControlNames)) {
            text += std::string("<") + kControlNames[code] + ">";
        } else if (code == kDelete) {
            text += "<DEL>";
        } else if (const auto german = std::find_if(
                       air::kPocsagGermanLetters.begin(), air::kPocsagGermanLetters.end(),
                       [code](const air::PocsagGermanLetter& g) { return g.code == code; });
                   charset == MultimonCharset::kGerman &&
                   german != air::kPocsagGermanLetters.end()) {
            // The letter goes in as UTF-8 and takes more than one byte, so the text can be longer
            // in bytes than the number of characters received.
            air::AppendUtf8(text, german->letter);
        } else {
            text += static_cast<char>(code);
        }
    }
    return text;
}

}  // namespace

std::string DescribePocsagMessage(const messages::PocsagMessage& message) {
    std::string line = Seconds(message.startSeconds) + " s  POCSAG " +
                       std::to_string(message.bitRate) + "  RIC " + Address(message) + "  " +
                       messages::PocsagTypeName(message.type);
    // Every character a POCSAG text can carry is in code page 1252.
    if (message.type != messages::PocsagMessageType::kToneOnly) {
        // QuotedText expects code page 1252, but the message holds UTF-8. If the conversion fails,
        // the text is passed on unconverted and the message still gets its line.
        line += " " + QuotedText(air::Utf8ToCp1252(message.text).value_or(message.text));
    }
    if (message.inverted) line += "  inverted";
    const int corrected = message.CorrectedBits();
    if (corrected > 0) line += "  corrected " + Counted(corrected, "bit", "bits");
    // At most one of the two remarks appears, and being broken off takes precedence over being in
    // doubt.
    if (!message.complete) {
        line += "  INCOMPLETE: broken off at a codeword beyond correction";
    } else if (message.doubtful) {
        line += "  NOT VALID: in doubt after its corrections, or cut short";
    }
    return line;
}

JsonObject PocsagMessageJson(const messages::PocsagMessage& message) {
    JsonObject json = {
        {"type", "pocsag"},
        {"time", Rounded(message.startSeconds, 3)},
        {"bit_rate", message.bitRate},
        {"inverted", message.inverted},
        {"ric", message.ric},
        {"function", std::string(1, messages::PocsagFunctionLetter(message.function))},
        {"message_type", messages::PocsagTypeName(message.type)},
        {"text", message.text},
        {"codeword_errors", message.codewordErrors}};
    // Written only when true, so a reader must take a missing key as false.
    if (message.doubtful) json["doubtful"] = true;
    json["valid"] = message.Valid();
    return json;
}

std::string PocsagMultimonLine(const messages::PocsagMessage& message, MultimonCharset charset) {
    if (!message.Valid()) return "Quorvel: " + DescribePocsagMessage(message) + "\n";
    // The longest result is 62 characters, with 11 for each signed number and 10 for the address,
    // so 64 bytes hold it with its terminator.
    char head[64];
    // The address is padded to seven places, 1234 becoming "   1234". The function is printed as
    // its number, not as the letter used in the other forms.
    std::snprintf(head, sizeof head, "POCSAG%d: Address: %7u  Function: %d ", message.bitRate,
                  static_cast<unsigned>(message.ric), message.function);
    std::string line = head;
    // The type decides how the same words are read, as digits or as characters. The two labels are
    // equally long, so the texts begin in the same column; a tone-only message adds nothing.
    switch (message.type) {
        case messages::PocsagMessageType::kNumeric:
            line += " Numeric: " + MultimonDigits(message.information);
            break;
        case messages::PocsagMessageType::kAlphanumeric:
            line += " Alpha:   " + MultimonCharacters(message.information, charset);
            break;
        case messages::PocsagMessageType::kToneOnly: break;
    }
    return line + "\n";
}

}  // namespace quorvel::report
