#include "tests/pocsag/pocsag_text_endings.h"

#include "air/pocsag_air_format.h"
#include "telegram/pocsag_text.h"

namespace quorvel {

const char* TextEndName(TextEnd end) {
    switch (end) {
        case TextEnd::kEotFill: return "EOT fill";
        case TextEnd::kEotThenZeros: return "EOT then zeros";
        case TextEnd::kNulThenZeros: return "NUL then zeros";
        case TextEnd::kNothing: return "nothing";
    }
    return "";
}

std::optional<std::vector<std::uint32_t>> OtherEncoderWords(const std::string& utf8, TextEnd end) {
    const Result<std::vector<std::uint32_t>> encoded = telegram::EncodePocsagAlphanumeric(utf8);
    if (!encoded) return std::nullopt;
    const std::vector<std::uint32_t>& ours = *encoded;
    if (end == TextEnd::kEotFill) return ours;
    std::size_t characters = 0;
    for (const char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    std::size_t bits = characters * air::kPocsagAlphaCharacterBits;
    if (end == TextEnd::kEotThenZeros) bits += air::kPocsagAlphaCharacterBits;  // keeps the EOT
    // A NUL that does not fit the last word takes one of zeros more.
    std::vector<std::uint32_t> words(
        (bits + air::kPocsagInformationBits - 1) / air::kPocsagInformationBits +
            (end == TextEnd::kNulThenZeros &&
             bits % air::kPocsagInformationBits >
                 air::kPocsagInformationBits - air::kPocsagAlphaCharacterBits),
        0u);
    for (std::size_t b = 0; b < bits; ++b) {
        const std::size_t word = b / air::kPocsagInformationBits;
        const auto shift =
            static_cast<int>(air::kPocsagInformationBits - 1 - b % air::kPocsagInformationBits);
        words[word] |= ours[word] & (1u << shift);
    }
    return words;
}

}  // namespace quorvel
