#pragma once

#include <string>

#include "pocsag_message.h"

// One line for people per POCSAG call, without the line break: time, bit rate, RIC with
// sub-address, message type and the text between quotes (escaped to stay on one line),
// then the polarity when inverted, the bits corrected and whether the call broke off.
std::string DescribePocsagMessage(const PocsagMessage& message);

// One JSON object per POCSAG call, without the line break, with the number of bits
// corrected in each codeword (the address codeword first).
std::string PocsagMessageJson(const PocsagMessage& message);
