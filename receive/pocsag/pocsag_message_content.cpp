#include "receive/pocsag/pocsag_message_content.h"

#include <optional>
#include <string>

#include "telegram/pocsag_text.h"

namespace quorvel::receive::pocsag {

namespace {

messages::PocsagMessageType AutomaticType(const std::vector<std::uint32_t>& information) {
    const telegram::PocsagTextReading reading = telegram::ReadPocsagText(information);
    const std::optional<std::string> digits = telegram::DecodePocsagNumeric(information);
    if (reading == telegram::PocsagTextReading::kFilled) {
        // All zeros read as the empty text as well; so does a numeric message of zeros.
        bool closed = false;
        const bool empty = telegram::DecodePocsagAlphanumeric(information, closed).empty();
        if (!empty || closed || !digits) return messages::PocsagMessageType::kAlphanumeric;
    }
    // Printable to the end, with a few bits left that are no fill: text unless the bits read
    // as digits, as those of numeric messages filled with spaces do.
    if (reading == telegram::PocsagTextReading::kToTheEnd && !digits)
        return messages::PocsagMessageType::kAlphanumeric;
    return digits ? messages::PocsagMessageType::kNumeric
                  : messages::PocsagMessageType::kAlphanumeric;
}

}  // namespace

void ReadPocsagContent(messages::PocsagTypeChoice choice, messages::PocsagMessage& message) {
    if (message.information.empty()) {
        message.type = messages::PocsagMessageType::kToneOnly;
        message.text.clear();
        return;
    }
    switch (choice) {
        case messages::PocsagTypeChoice::kAlphanumeric:
            message.type = messages::PocsagMessageType::kAlphanumeric;
            break;
        case messages::PocsagTypeChoice::kNumeric:
            message.type = messages::PocsagMessageType::kNumeric;
            break;
        case messages::PocsagTypeChoice::kAuto:
            message.type = AutomaticType(message.information);
            break;
    }
    if (message.type == messages::PocsagMessageType::kNumeric) {
        std::string digits = telegram::DecodePocsagDigits(message.information);
        digits.erase(digits.find_last_not_of(' ') + 1);
        message.text = digits;
    } else {
        bool closed = false;
        message.text = telegram::DecodePocsagAlphanumeric(message.information, closed);
    }
}

}  // namespace quorvel::receive::pocsag
