#pragma once

#include <string>

#include "decoded_messages.h"

// One line for people per message, without the line break. A short text is shown in UTF-8
// (converted from code page 1252) between quotes, with quotes, backslashes and control
// characters written as C escapes so that the message stays on one line.
std::string DescribeFmsMessage(const FmsMessage& message);
std::string DescribeZveiCall(const ZveiCall& call);

// One JSON object per message, without the line break. A short text appears as UTF-8 in
// "text" and as its code page 1252 bytes in hexadecimal in "text_hex".
std::string FmsMessageJson(const FmsMessage& message);
std::string ZveiCallJson(const ZveiCall& call);

// Code page 1252 text for a terminal line, between quotes and in UTF-8: quotes, backslashes
// and control characters (the C0 set, DEL and the five bytes the code page leaves
// undefined, which become C1 controls) as C escapes.
std::string QuotedText(const std::string& cp1252);

// Escapes UTF-8 text for a JSON string (without the quotes).
std::string EscapeJson(const std::string& utf8);
