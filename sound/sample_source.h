// sound/sample_source.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
// A source of mono samples in [-1, 1] (the first channel of several), read chunk by chunk.
class SampleSource {
public:
    virtual ~SampleSource() = default;
    // Samples per second of what Read delivers; fixed once the source is open.
    virtual std::uint32_t SamplesPerSecond() const = 0;
    // Fills up to samples.size() samples, blocking until at least one is there or the input has
    // ended. Returns how many; 0 at the end of the input, when a stop was requested, or on an
    // error (then Error() says what went wrong).
    virtual std::size_t Read(std::span<float> samples) = 0;
    virtual std::string Error() const = 0;
    // Something about the input that is no fault but worth a line once it has ended (a WAVE
    // header's data size that did not hold); empty when there is nothing to say.
    virtual std::string Note() const { return {}; }
};
