#include "receive/pocsag/pocsag_message_content.h"

#include <optional>
#include <string>

#include "telegram/pocsag_text.h"

namespace {

PocsagMessageType AutomaticType(const std::vector<std::uint32_t>& information) {
    const PocsagTextReading reading = ReadPocsagText(information);
    const std::optional<std::string> digits = DecodePocsagNumeric(information);
    if (reading == PocsagTextReading::kFilled) {
        // All zeros read as the empty text as well; so does a numeric message of zeros.
        bool closed = false;
        const bool empty = DecodePocsagAlphanumeric(information, closed).empty();
        if (!empty || closed || !digits) return PocsagMessageType::kAlphanumeric;
    }
    // Printable to the end, with a few bits left that are no fill: text unless the bits read
    // as digits, as those of numeric messages filled with spaces do.
    if (reading == PocsagTextReading::kToTheEnd && !digits) return PocsagMessageType::kAlphanumeric;
    return digits ? PocsagMessageType::kNumeric : PocsagMessageType::kAlphanumeric;
}

}  // namespace

void ReadPocsagContent(PocsagTypeChoice choice, PocsagMessage& message) {
    if (message.information.empty()) {
        message.type = PocsagMessageType::kToneOnly;
        message.text.clear();
        return;
    }
    switch (choice) {
        case PocsagTypeChoice::kAlphanumeric:
            message.type = PocsagMessageType::kAlphanumeric;
            break;
        case PocsagTypeChoice::kNumeric: message.type = PocsagMessageType::kNumeric; break;
        case PocsagTypeChoice::kAuto: message.type = AutomaticType(message.information); break;
    }
    if (message.type == PocsagMessageType::kNumeric) {
        std::string digits = DecodePocsagDigits(message.information);
        digits.erase(digits.find_last_not_of(' ') + 1);
        message.text = digits;
    } else {
        bool closed = false;
        message.text = DecodePocsagAlphanumeric(message.information, closed);
    }
}
