#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// How encoders end an alphanumeric text: this one fills with end-of-transmission characters;
// others send one and then zeros, or end with a NUL and zeros, or just stop, the rest of the
// last word zeros.
enum class TextEnd { kEotFill, kEotThenZeros, kNulThenZeros, kNothing };
const char* TextEndName(TextEnd end);

// The information words of `utf8` as an encoder that ends the text so sends them: this
// encoder's characters, then the end of the text that one writes. Nothing when the text
// cannot be sent.
std::optional<std::vector<std::uint32_t>> OtherEncoderWords(const std::string& utf8, TextEnd end);

}  // namespace quorvel
