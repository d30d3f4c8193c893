#include "telegram/pocsag_codeword.h"

#include <array>
#include <bit>

#include "air/pocsag_air_format.h"

namespace quorvel::telegram {

namespace {

constexpr int kCodeBits = air::kPocsagCodewordBits - 1;  // the BCH code covers bits 31 .. 1

constexpr std::uint32_t Remainder(std::uint32_t bits31) {
    for (int bit = kCodeBits - 1; bit >= air::kPocsagCheckBits; --bit) {
        if ((bits31 >> bit) & 1u)
            bits31 ^= air::kPocsagBchGenerator << (bit - air::kPocsagCheckBits);
    }
    return bits31;
}

// For every syndrome of a pattern of one or two errors within the 31 BCH bits, that
// pattern (as 31 bits); 0 for the syndromes no such pattern produces. The code's minimum
// distance of 5 makes the 1 + 31 + 465 syndromes distinct.
using SyndromeTable = std::array<std::uint32_t, 1u << air::kPocsagCheckBits>;

constexpr SyndromeTable MakeSyndromeTable() {
    SyndromeTable table{};
    for (int first = 0; first < kCodeBits; ++first) {
        const std::uint32_t single = 1u << first;
        table[Remainder(single)] = single;
        for (int second = first + 1; second < kCodeBits; ++second) {
            const std::uint32_t pair = single | (1u << second);
            table[Remainder(pair)] = pair;
        }
    }
    return table;
}

constexpr SyndromeTable kSyndromeTable = MakeSyndromeTable();

}  // namespace

std::uint32_t PocsagCheckBits(std::uint32_t flagAndInformation) {
    return Remainder((flagAndInformation & 0x1FFFFF) << air::kPocsagCheckBits);
}

std::uint32_t MakePocsagCodeword(std::uint32_t flagAndInformation) {
    const std::uint32_t bits21 = flagAndInformation & 0x1FFFFF;
    const std::uint32_t bits31 = (bits21 << air::kPocsagCheckBits) | PocsagCheckBits(bits21);
    const auto parity = static_cast<std::uint32_t>(std::popcount(bits31) & 1);
    return (bits31 << 1) | parity;
}

std::uint32_t MakePocsagAddressCodeword(std::uint32_t ric, int function) {
    const std::uint32_t information =
        ((ric >> air::kPocsagFrameBits) << air::kPocsagAddressRicShift) |
        (static_cast<std::uint32_t>(function) & 3u);
    return MakePocsagCodeword(information);
}

std::uint32_t MakePocsagMessageCodeword(std::uint32_t information) {
    return MakePocsagCodeword((1u << air::kPocsagInformationBits) | (information & 0xFFFFF));
}

std::uint32_t PocsagSyndrome(std::uint32_t codeword) { return Remainder(codeword >> 1); }

std::optional<CorrectedCodeword> CorrectPocsagCodeword(std::uint32_t received) {
    const std::uint32_t syndrome = PocsagSyndrome(received);
    const std::uint32_t pattern31 = kSyndromeTable[syndrome];
    if (syndrome != 0 && pattern31 == 0) return std::nullopt;  // three or more in the 31

    const int patternBits = std::popcount(pattern31);
    std::uint32_t corrected = received ^ (pattern31 << 1);
    const bool parityWrong = (std::popcount(corrected) & 1) != 0;
    if (!parityWrong) return CorrectedCodeword{corrected, patternBits};
    // An odd total: either the parity bit is wrong too, or the pattern of two in the 31
    // was really one of three.
    if (patternBits == 2) return std::nullopt;
    corrected ^= 1u;
    return CorrectedCodeword{corrected, patternBits + 1};
}

}  // namespace quorvel::telegram
