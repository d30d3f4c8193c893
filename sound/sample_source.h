// sound/sample_source.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "sound/read_deadline.h"

namespace quorvel::sound {

// A source of samples in [-1, 1], read chunk by chunk: mono (the first channel of several),
// or interleaved frames of several channels where it was opened so.
class SampleSource {
public:
    virtual ~SampleSource() = default;
    // Frames per second of what Read delivers; fixed once the source is open.
    virtual std::uint32_t SamplesPerSecond() const = 0;
    // Samples in each frame Read delivers; fixed once the source is open.
    virtual std::size_t Channels() const { return 1; }
    // Fills up to samples.size() samples in whole frames (samples.size() holds one frame or
    // more), blocking until at least one frame is there or the input has ended. Returns how
    // many samples; 0 at the end of the input, when a stop was requested, or on an error
    // (then Error() says what went wrong).
    std::size_t Read(std::span<float> samples) { return Read(samples, ReadDeadline()); }
    // The same, but giving up with 0 once `deadline` has passed without a frame.
    virtual std::size_t Read(std::span<float> samples, const ReadDeadline& deadline) = 0;
    virtual std::string Error() const = 0;
    // Something about the input that is no fault but worth a line once it has ended (a WAVE
    // header's data size that did not hold); empty when there is nothing to say.
    virtual std::string Note() const { return {}; }
};

}  // namespace quorvel::sound
