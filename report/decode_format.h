#pragma once

#include <string>

#include "messages/decoded_messages.h"
#include "messages/pocsag_message.h"
#include "report/multimon_format.h"

namespace quorvel::report {

// How decode prints a message: the text report, JSON, or the field decoder's lines.
enum class DecodeFormat { kText, kJson, kMultimon };

// The lines of one message in `format`, each with its line break; with `measure`, with the
// message's measurement where it has one: at the end of the text line, as the member
// "measure" of the JSON object, or as a line of Quorvel's own after the field decoder's lines.
// The field decoder's POCSAG texts are in `charset`.
struct LineFormat {
    DecodeFormat format = DecodeFormat::kText;
    MultimonCharset charset = MultimonCharset::kDefault;
};
std::string FormatMessage(LineFormat form, const messages::FmsMessage& message, bool measure);
std::string FormatMessage(LineFormat form, const messages::FiveToneCall& call, bool measure);
std::string FormatMessage(LineFormat form, const messages::SirenTone& tone, bool measure);
std::string FormatMessage(LineFormat form, const messages::PocsagMessage& message, bool measure);

}  // namespace quorvel::report
