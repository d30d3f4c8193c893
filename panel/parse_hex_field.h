#pragma once

#include <cstdint>
#include <string_view>

namespace quorvel::panel {

// Reads a panel field as a hexadecimal number, the way strtoul(text, 0, 16) does: leading
// white space, an optional sign, an optional "0x", then hex digits up to the first other
// character. No digit gives 0; a minus sign negates modulo 2^32; more than eight digits
// saturate at 2^32 - 1. Never fails.
std::uint32_t ParseHexField(std::string_view text);

}  // namespace quorvel::panel
