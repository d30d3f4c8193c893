#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvel::air {

// The facts of the POCSAG paging code, shared by the sender and the receiver.
//
// A transmission is a preamble of alternating bits, then batches: the sync codeword and
// eight frames of two codewords each. Every codeword is 32 bits, sent most significant bit
// first: a flag bit (0 address, 1 message), 20 information bits, the 10 check bits of the
// BCH(31,21) code and an even parity bit over all 32.

inline constexpr std::uint32_t kPocsagSyncCodeword = 0x7CD215D8;
inline constexpr std::uint32_t kPocsagIdleCodeword = 0x7A89C197;

// 576 bits 1 0 1 0 ..., the first one a 1.
inline constexpr int kPocsagPreambleBits = 576;

inline constexpr int kPocsagCodewordBits = 32;
inline constexpr int kPocsagFramesPerBatch = 8;
inline constexpr int kPocsagCodewordsPerFrame = 2;
inline constexpr int kPocsagCodewordsPerBatch = kPocsagFramesPerBatch * kPocsagCodewordsPerFrame;

// The bit rates in use: 512 bit/s (the CCIR rate, most BOS networks), 1200 and 2400.
inline constexpr std::array<int, 3> kPocsagBitRates{512, 1200, 2400};

// RICs are 21 bits wide; the low 3 bits choose the frame, the high 18 are sent in the
// address codeword.
inline constexpr std::uint32_t kPocsagMaxRic = (1u << 21) - 1;
inline constexpr int kPocsagFrameBits = 3;

// Codeword layout, bit 31 sent first.
inline constexpr std::uint32_t kPocsagMessageFlag = 1u << 31;
inline constexpr int kPocsagInformationShift = 11;  // 20 information bits, bits 30 .. 11
inline constexpr int kPocsagInformationBits = 20;
inline constexpr int kPocsagCheckBits = 10;       // bits 10 .. 1
inline constexpr int kPocsagAddressRicShift = 2;  // 18 RIC bits above the 2 function bits

// Generator of the BCH(31,21) code: x^10 + x^9 + x^8 + x^6 + x^5 + x^3 + 1.
inline constexpr std::uint32_t kPocsagBchGenerator = 0b111'0110'1001;

// The function bits in an address codeword: sub-addresses A, B, C and D are 00, 01, 10
// and 11; they are numbered 0 to 3 here.
inline constexpr int kPocsagFunctionCount = 4;
inline constexpr std::array<char, kPocsagFunctionCount> kPocsagFunctionLetters{'A', 'B', 'C', 'D'};

// Numeric messages: 4-bit BCD, each digit sent least significant bit first, five digits
// per codeword. Besides 0 to 9 the code defines five specials; 0xA is a spare value.
inline constexpr int kPocsagNumericDigitBits = 4;
inline constexpr char kPocsagNumericSpare = '*';
inline constexpr std::array<char, 16> kPocsagNumericCharacters{
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', kPocsagNumericSpare, 'U', ' ', '-', ')', '('};
inline constexpr std::uint8_t kPocsagNumericSpace = 0xC;  // fills the last codeword

// Alphanumeric messages: 7-bit characters, least significant bit first, packed across
// codewords. The text is closed by an end-of-transmission character, and the last codeword
// is filled up with more of them, so that a receiver can tell where the text ends and
// that it is not a numeric message.
inline constexpr int kPocsagAlphaCharacterBits = 7;
inline constexpr std::uint8_t kPocsagAlphaFill = 0x04;

// The German reference version of the 7-bit code (DIN 66003) puts the umlauts and the sharp
// s where the international version has brackets and braces.
struct PocsagGermanLetter {
    char32_t letter;
    std::uint8_t code;
};
inline constexpr std::array<PocsagGermanLetter, 7> kPocsagGermanLetters{{
    {U'\u00C4', 0x5B},  // Ä in place of [
    {U'\u00D6', 0x5C},  // Ö in place of backslash
    {U'\u00DC', 0x5D},  // Ü in place of ]
    {U'\u00E4', 0x7B},  // ä in place of {
    {U'\u00F6', 0x7C},  // ö in place of |
    {U'\u00FC', 0x7D},  // ü in place of }
    {U'\u00DF', 0x7E},  // ß in place of ~
}};

}  // namespace quorvel::air
