#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quorvel::cli {

// How decode gives a message's time: seconds from the start of the input, or the wall
// clock in UTC or in the local time zone, with milliseconds.
enum class TimeMode { kStream, kUtc, kLocal };

using WallClock = std::chrono::system_clock;

// Ties an input's sample count to the wall clock: each read notes the frames read so far and
// when they arrived, so that a moment of the stream maps to the time it was heard, however
// far the sound card's clock has drifted from the system's by then.
class SampleClock {
public:
    explicit SampleClock(std::uint32_t framesPerSecond) : m_framesPerSecond(framesPerSecond) {}

    // `frames` frames have been read in all; the last of them arrived `now`.
    void Read(std::uint64_t frames, WallClock::time_point now);
    // When the moment `streamSeconds` from the start of the input was heard.
    WallClock::time_point HeardAt(double streamSeconds) const;

private:
    std::uint32_t m_framesPerSecond;
    std::uint64_t m_frames = 0;
    WallClock::time_point m_at{};
};

// "2027-01-02 21:07:03.250" in the local time zone, or "2027-01-02 20:07:03.250Z" in UTC.
std::string WallClockText(WallClock::time_point time, TimeMode mode);
// ISO 8601 with milliseconds and the zone: "2027-01-02T21:07:03.250+01:00", or ending in
// "Z" in UTC.
std::string WallClockIso(WallClock::time_point time, TimeMode mode);

}  // namespace quorvel::cli
