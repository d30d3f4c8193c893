#pragma once

#include <cstdint>
#include <optional>

namespace quorvel::telegram {

// Building and checking the 32-bit codewords of the POCSAG code.

// The 10 check bits of the BCH(31,21) code for the 21 bits `flagAndInformation` (the flag
// bit and the 20 information bits, as the low 21 bits of the value).
std::uint32_t PocsagCheckBits(std::uint32_t flagAndInformation);

// The complete codeword for the flag bit and 20 information bits (low 21 bits of the
// value): those bits, the check bits and the even parity bit.
std::uint32_t MakePocsagCodeword(std::uint32_t flagAndInformation);

// The address codeword for `ric` (0 to 2097151; only its high 18 bits are sent, the low 3
// choose the frame) and the function bits `function` (0 to 3 for A to D).
std::uint32_t MakePocsagAddressCodeword(std::uint32_t ric, int function);

// A message codeword carrying the 20 information bits `information` (low 20 bits).
std::uint32_t MakePocsagMessageCodeword(std::uint32_t information);

// The remainder of the codeword's high 31 bits divided by the generator: 0 for a codeword
// without errors in those bits.
std::uint32_t PocsagSyndrome(std::uint32_t codeword);

// A received codeword put right, with the number of bits that were changed.
struct CorrectedCodeword {
    std::uint32_t codeword = 0;
    int correctedBits = 0;
};

// Corrects up to 2 wrong bits anywhere in the 32. With the parity bit the code's minimum
// distance is 6, so every pattern of 1 or 2 errors is put right and every pattern of 3 is
// recognised and rejected (nullopt). Four or more errors can come within 2 bits of another
// codeword and are then "corrected" into it: nothing at codeword level can catch that.
std::optional<CorrectedCodeword> CorrectPocsagCodeword(std::uint32_t received);

inline bool IsPocsagMessageCodeword(std::uint32_t codeword) { return (codeword >> 31) != 0; }

// The 20 information bits of a codeword.
inline std::uint32_t PocsagInformation(std::uint32_t codeword) {
    return (codeword >> 11) & 0xFFFFF;
}

}  // namespace quorvel::telegram
