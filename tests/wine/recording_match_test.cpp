// The comparison of a null-sink recording with the file that was played, on made-up
// recordings: what Wine's player does to a stream is excused, a wrong sound is not.
#include <gtest/gtest.h>

#include <vector>

#include "tests/wine/driver/signal_files.h"

namespace quorvel {

namespace {

// A sound of `length` samples that never repeats within it and is never silence, followed
// by `silence` samples of silence.
std::vector<short> Sound(std::size_t length, std::size_t silence, short seed = 1) {
    std::vector<short> samples;
    for (std::size_t i = 0; i < length; ++i)
        samples.push_back(static_cast<short>(256 * (1 + (seed + 7 * i) % 100)));
    samples.insert(samples.end(), silence, 0);
    return samples;
}

std::vector<short> Joined(std::initializer_list<std::vector<short>> parts) {
    std::vector<short> joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

}  // namespace

// Two playbacks of a file that ends in silence, the second one started before the first
// one's silence was over (Wine's player ends a stream a few milliseconds early).
TEST(RecordingMatch, ASecondPlaybackMayTakeTheLastMillisecondsOfTheFirstOnesSilence) {
    const std::vector<short> file = Sound(2000, 3000);
    struct Case {
        std::size_t silenceCut;
        bool excused;
    };
    for (const Case c : {Case{0, true}, Case{229, true}, Case{882, true}, Case{883, false}}) {
        SCOPED_TRACE("closing silence cut by " + std::to_string(c.silenceCut));
        const std::vector<short> firstPlayed(
            file.begin(), file.end() - static_cast<std::ptrdiff_t>(c.silenceCut));
        const std::vector<short> recording =
            Joined({std::vector<short>(100, 0), firstPlayed, file, std::vector<short>(500, 0)});
        PlayedCopy first, second;
        ASSERT_TRUE(FindPlayedCopy(recording, file, 0, first));
        EXPECT_EQ(first.start, 100u);
        if (!c.excused) {
            EXPECT_GT(first.mismatches, 0u);
            continue;
        }
        EXPECT_EQ(first.mismatches, 0u);
        EXPECT_EQ(first.end, 100 + firstPlayed.size());
        ASSERT_TRUE(FindPlayedCopy(recording, file, first.end, second));
        EXPECT_EQ(second.start, 100 + firstPlayed.size());
        EXPECT_EQ(second.mismatches, 0u);
    }
}

// Where the file still has sound, another sound in its place is a difference.
TEST(RecordingMatch, AnotherSoundInThePlaceOfTheFilesLastSoundIsADifference) {
    const std::vector<short> file = Sound(2000, 0);
    std::vector<short> recording = Joined({file, std::vector<short>(500, 0)});
    const std::vector<short> other = Sound(100, 0, 50);
    std::copy(other.begin(), other.end(), recording.begin() + 1900);
    PlayedCopy copy;
    ASSERT_TRUE(FindPlayedCopy(recording, file, 0, copy));
    EXPECT_GT(copy.mismatches, 0u);
}

}  // namespace quorvel
