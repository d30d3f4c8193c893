#include "report/pocsag_report.h"

#include <cstdio>

#include "air/code_page_1252.h"
#include "report/figure_text.h"
#include "report/line_escape.h"

namespace quorvel::report {

namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::string Address(const messages::PocsagMessage& message) {
    return std::to_string(message.ric) + messages::PocsagFunctionLetter(message.function);
}

constexpr const char* kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                           "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                           "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                           "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

std::string NamedControls(const std::string& utf8) {
    std::string text;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            text += std::string("<") + kControlNames[byte] + ">";
        } else if (byte == 0x7F) {
            text += "<DEL>";
        } else {
            text += c;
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
        line += " " + QuotedText(air::Utf8ToCp1252(message.text).value_or(message.text));
    }
    if (message.inverted) line += "  inverted";
    const int corrected = message.CorrectedBits();
    if (corrected > 0) line += "  corrected " + Counted(corrected, "bit", "bits");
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
    if (message.doubtful) json["doubtful"] = true;
    json["valid"] = message.Valid();
    return json;
}

std::string PocsagMultimonLine(const messages::PocsagMessage& message) {
    if (!message.Valid()) return "Quorvel: " + DescribePocsagMessage(message) + "\n";
    char head[64];
    std::snprintf(head, sizeof head, "POCSAG%d: Address: %7u  Function: %d ", message.bitRate,
                  static_cast<unsigned>(message.ric), message.function);
    std::string line = head;
    switch (message.type) {
        case messages::PocsagMessageType::kNumeric: line += " Numeric: " + message.text; break;
        case messages::PocsagMessageType::kAlphanumeric:
            line += " Alpha:   " + NamedControls(message.text);
            break;
        case messages::PocsagMessageType::kToneOnly: break;
    }
    return line + "\n";
}

}  // namespace quorvel::report
