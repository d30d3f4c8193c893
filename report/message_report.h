#pragma once

#include <string>

#include "messages/decoded_messages.h"
#include "report/json_line.h"

namespace quorvel::report {

// One line for people per message, without the line break. A short text is shown as
// QuotedText gives it, so that the message stays on one line.
std::string DescribeFmsMessage(const messages::FmsMessage& message);
std::string DescribeFiveToneCall(const messages::FiveToneCall& call);
std::string DescribeSirenTone(const messages::SirenTone& tone);

// One JSON object per message. A short text appears as UTF-8 in "text" and as its code
// page 1252 bytes in hexadecimal in "text_hex".
JsonObject FmsMessageJson(const messages::FmsMessage& message);
JsonObject FiveToneCallJson(const messages::FiveToneCall& call);
JsonObject SirenToneJson(const messages::SirenTone& tone);

}  // namespace quorvel::report
