#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorvel::telegram {

// The texts of POCSAG messages and the 20-bit information words of the message codewords
// that carry them, in the order sent.

// Numeric text: the digits 0 to 9 and the specials space, U, -, ) and (. The last word is
// filled with spaces; an empty text is one word of spaces. Fails for any other character.
Result<std::vector<std::uint32_t>> EncodePocsagNumeric(std::string_view text);

// Alphanumeric text in UTF-8: printable ASCII, with Ä Ö Ü ä ö ü ß in the places of
// [ \ ] { | } ~ as the German 7-bit code has them (so those seven signs cannot be sent).
// An end-of-transmission character closes the text and fills the last word. Fails for
// other characters or malformed UTF-8.
Result<std::vector<std::uint32_t>> EncodePocsagAlphanumeric(std::string_view utf8);

// Reads the words as digits; nothing when one is the spare value. Trailing spaces (the
// fill) are removed.
std::optional<std::string> DecodePocsagNumeric(const std::vector<std::uint32_t>& words);

// Reads the words as digits, the spare value as '*' and the fill of spaces kept: what the
// pager would show.
std::string DecodePocsagDigits(const std::vector<std::uint32_t>& words);

// The codes of every whole character the words hold, in the order sent, whatever they mean:
// 4-bit digits (0 to 15) or 7-bit characters (0 to 127); the bits left over at the end,
// too few for one more, are left out.
std::vector<std::uint8_t> PocsagDigitCodes(const std::vector<std::uint32_t>& words);
std::vector<std::uint8_t> PocsagCharacterCodes(const std::vector<std::uint32_t>& words);

// Reads the words as 7-bit characters up to the first end-of-transmission or NUL
// character, the German letters in UTF-8. `closed` tells whether the text consisted of
// printable characters only and was closed by an end-of-transmission character followed by
// nothing but more of them, as this encoder sends it.
std::string DecodePocsagAlphanumeric(const std::vector<std::uint32_t>& words, bool& closed);

// How the words read as alphanumeric text. Encoders end a text in several ways: with
// end-of-transmission characters to the end of the words (as this one does), with one and
// then zero bits or NUL characters, with a NUL and zeros, or with nothing but the zero bits
// of the last word.
enum class PocsagTextReading {
    kFilled,    // printable characters, then an end and nothing but fill: the zero bits and
                // NUL or end-of-transmission characters that encoders fill with
    kToTheEnd,  // printable characters to the end, with fewer than 7 bits left that are no fill
    kNoText,    // a character that is neither printable nor an end, or other bits after the end
};
PocsagTextReading ReadPocsagText(const std::vector<std::uint32_t>& words);

}  // namespace quorvel::telegram
