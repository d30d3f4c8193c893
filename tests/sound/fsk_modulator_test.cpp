/*
 * Pins the waveform of modulated telegrams by exact samples, lengths and checksums. BufferWith
 * lays nibbles out in a buffer, ModulateTelegrams turns it into samples, and Slice cuts out the
 * windows to compare; ModulateNibble is also driven directly, and the last test follows the
 * samples into a WAVE file. The expected lengths share one layout: 735 samples of preamble, then
 * 1764 a frame, which is 147 for each of 12 nibbles and 36.75 a bit.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "samples/fsk_modulator.h"
#include "samples/telegram_modulator.h"
#include "sound/wave_file_writer.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

// The range is not checked: first + count must not exceed samples.size().
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& samples, std::size_t first,
                                std::size_t count) {
    return {samples.begin() + static_cast<std::ptrdiff_t>(first),
            samples.begin() + static_cast<std::ptrdiff_t>(first + count)};
}

// Frames are packed without a gap, so the second starts at cell 12 because the first has 12
// nibbles. Cells not given stay 0, and the total must fit the buffer.
air::TelegramBuffer BufferWith(std::initializer_list<std::initializer_list<std::uint8_t>> frames) {
    air::TelegramBuffer buffer{};
    std::size_t cell = 0;
    for (const auto& frame : frames) {
        for (const std::uint8_t nibble : frame) buffer[cell++] = nibble;
    }
    return buffer;
}

const air::TelegramBuffer kDefaultsKey2 = BufferWith({{3, 13, 5, 2, 7, 1, 6, 1, 2, 13, 15, 1}});
const air::TelegramBuffer kFollowUpEmptyCode =
    BufferWith({{3, 13, 5, 2, 7, 1, 6, 1, 10, 13, 13, 7}, {2, 0, 0, 13, 4, 4, 4, 4, 4, 4, 14, 2}});

TEST(FskModulator, PreambleSamples) {
    const std::vector<std::uint8_t> samples = samples::ModulateTelegrams(kDefaultsKey2, 1, false);
    EXPECT_EQ(Slice(samples, 0, 12),
              (std::vector<std::uint8_t>{128, 107, 87, 69, 52, 37, 25, 16, 10, 8, 9, 13}));
    EXPECT_EQ(Slice(samples, 30, 16),
              (std::vector<std::uint8_t>{237, 227, 215, 199, 182, 163, 143, 122, 102, 82, 64, 48,
                                         34, 22, 14, 9}));
    // Across the boundary after a 0 bit the wave stays continuous.
    EXPECT_EQ(Slice(samples, 470, 21),
              (std::vector<std::uint8_t>{18,  9,   8,   15,  29,  50,  75,  105, 135, 165, 193,
                                         216, 234, 244, 247, 243, 230, 211, 186, 158, 128}));
}

TEST(FskModulator, DefaultsKey2SamplesAndChecksums) {
    const std::vector<std::uint8_t> samples = samples::ModulateTelegrams(kDefaultsKey2, 1, false);
    ASSERT_EQ(samples.size(), 2499u);
    // The preamble ends at sample 735, and the first nibble, 3, opens with the slower wave of a 1
    // bit: the lowest bit is sent first.
    EXPECT_EQ(Slice(samples, 735, 12), (std::vector<std::uint8_t>{128, 148, 168, 186, 203, 218, 230,
                                                                  239, 245, 247, 246, 242}));
    EXPECT_EQ(Slice(samples, 2491, 8), (std::vector<std::uint8_t>{21, 11, 8, 12, 25, 44, 69, 97}));
    EXPECT_EQ(Crc32(samples), 0x0A6734C8u);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(),
                            [](std::uint8_t s) { return s >= 8 && s <= 247; }));
}

TEST(FskModulator, LocationCutIsSilenceAndLeavesTheRestAlone) {
    const std::vector<std::uint8_t> cut = samples::ModulateTelegrams(kFollowUpEmptyCode, 2, true);
    const std::vector<std::uint8_t> whole =
        samples::ModulateTelegrams(kFollowUpEmptyCode, 2, false);
    ASSERT_EQ(cut.size(), 4263u);
    EXPECT_EQ(Slice(cut, 2499, 12), (std::vector<std::uint8_t>{128, 158, 186, 211, 230, 243, 247,
                                                               244, 234, 216, 193, 165}));
    // The cut starts after three cells of frame 1: 735 + 1764 + 3 * 147 = 2940. It mutes the rest
    // at the midpoint 128 instead of shortening it, so the length stays that of two whole frames.
    EXPECT_TRUE(
        std::all_of(cut.begin() + 2940, cut.end(), [](std::uint8_t s) { return s == 128; }));
    EXPECT_EQ(Slice(cut, 0, 2940), Slice(whole, 0, 2940));
    EXPECT_EQ(Crc32(cut), 0x9D6D76FDu);

    // Without the cut frame 1 is sent whole; with it its cells 3 to 11 are never heard.
    air::TelegramBuffer other = kFollowUpEmptyCode;
    // Frame 1 begins at cell 12, so its cells 3 to 11 are buffer cells 15 to 23. The same change
    // must be inaudible with the cut and audible without it, over the last 9 * 147 = 1323 samples.
    std::fill(other.begin() + 15, other.begin() + 24, std::uint8_t{9});
    EXPECT_EQ(samples::ModulateTelegrams(other, 2, true), cut);
    EXPECT_NE(Slice(samples::ModulateTelegrams(other, 2, false), 2940, 1323),
              Slice(whole, 2940, 1323));
}

TEST(FskModulator, LargestTransmission) {
    air::TelegramBuffer buffer{};
    // 735 + 26 * 1764 = 46599.
    EXPECT_EQ(samples::ModulateTelegrams(buffer, 26, false).size(), 46599u);
}

// Both samples fall on a zero crossing: 49 is 12.25 samples into bit 1, half a period of the 0
// bit's wave, and 98 is 24.5 into bit 2, a full period. The sign of the amplitude alone decides
// between 128 and 127 there, so a reordered calculation can change these bytes.
TEST(FskModulator, SamplesNearTheZeroLineInZeroBits) {
    // Nibble 0: all four bits 0. Relative sample 49 lies in bit 1, sample 98 in bit 2.
    struct Case {
        double amplitude;
        std::uint8_t sample49;
        std::uint8_t sample98;
    };
    // previousBit 1 keeps the sign at sample 0; bit 1 and bit 2 start after 0 bits and flip.
    for (const Case c : {Case{-120.0, 128, 128}, Case{120.0, 127, 127}}) {
        std::uint8_t samples[samples::kNibbleSamples];
        std::uint8_t previousBit = 1;
        samples::ModulateNibble(0, samples, 0, previousBit, c.amplitude);
        // The amplitude in force during bit 1 is -c.amplitude, during bit 2 c.amplitude.
        EXPECT_EQ(samples[49], c.sample49) << c.amplitude;
        EXPECT_EQ(samples[98], c.sample98) << c.amplitude;
    }
}

TEST(FskModulator, UpperBitsOfACellAreIgnored) {
    for (std::uint8_t nibble = 0; nibble < 16; ++nibble) {
        std::uint8_t low[samples::kNibbleSamples];
        std::uint8_t high[samples::kNibbleSamples];
        std::uint8_t lowBit = 0;
        std::uint8_t highBit = 0;
        const double lowAmplitude = samples::ModulateNibble(nibble, low, 0, lowBit, 120.0);
        const double highAmplitude = samples::ModulateNibble(
            static_cast<std::uint8_t>(nibble | 0xF0), high, 0, highBit, 120.0);
        EXPECT_TRUE(std::equal(low, low + samples::kNibbleSamples, high)) << int{nibble};
        // The last bit and the returned amplitude carry the wave into the next nibble, so a stray
        // upper bit must not leak into them either.
        EXPECT_EQ(lowBit, highBit);
        EXPECT_EQ(lowAmplitude, highAmplitude);
    }
}

TEST(FskModulator, WholeFileChecksums) {
    struct Case {
        const air::TelegramBuffer* buffer;
        int frames;
        bool cut;
        std::uintmax_t size;
        std::uint32_t crc;
    };
    ScopedWorkDirectory directory;
    // Each size is 44 bytes of header plus the samples, 2499 and 4263, and the checksum covers the
    // header too.
    for (const Case c : {Case{&kDefaultsKey2, 1, false, 2543, 0x22C20B41},
                         Case{&kFollowUpEmptyCode, 2, true, 4307, 0x84B5F672}}) {
        const std::vector<std::uint8_t> samples =
            samples::ModulateTelegrams(*c.buffer, c.frames, c.cut);
        int error = 0;
        ASSERT_TRUE(sound::WriteWaveFile("TEMP.WAV", samples.data(),
                                         static_cast<std::uint32_t>(samples.size()), error));
        const std::vector<std::uint8_t> file = ReadFileBytes("TEMP.WAV");
        EXPECT_EQ(file.size(), c.size);
        EXPECT_EQ(Crc32(file), c.crc);
    }
}

}  // namespace

}  // namespace quorvel
