#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "siren_tones.h"

// A siren double tone as heard: its kind, when it began and how long both tones sounded
// together.
struct SirenTone {
    double startSeconds = 0.0;
    double durationSeconds = 0.0;
    const SirenKind* kind = nullptr;
    // True when it lasted long enough for a receiver to respond: 2 s, less its tolerance.
    bool Valid() const;
};

// Finds siren double tones in a stream: 675 Hz together with one of the kinds' second tones,
// in Hann-windowed blocks of 100 ms every 50 ms. The window's main lobe reaches 20 Hz from
// its centre, so each tone is found within about a receiver's tolerance and the nearest two
// second tones (825 and 1010 Hz) never mix. Holds one block of samples, however long the
// input.
class DoubleToneDetector {
public:
    explicit DoubleToneDetector(double samplesPerSecond);

    void Feed(std::span<const float> samples);
    // The input has ended: a double tone still sounding is complete.
    void Finish();
    // Moves the double tones completed so far, in order, to the end of `tones`.
    void TakeTones(std::vector<SirenTone>& tones);
    // No double tone reported later will start before this.
    double SettledSeconds() const;

private:
    static constexpr int kNoKind = -1;
    struct Run {
        int kind;
        std::int64_t firstBlock;
        std::int64_t lastBlock;
    };

    int Classify() const;
    void AddLabel(int kind);
    void CloseRun();
    double BlockStartSeconds(std::int64_t block) const;

    double m_samplesPerSecond;
    std::vector<double> m_window;
    std::size_t m_hopSamples;
    double m_shareScale;
    std::vector<double> m_baseCoefficients;
    std::vector<std::vector<double>> m_upperCoefficients;

    std::vector<float> m_pending;  // the samples from the next block's start on
    std::int64_t m_blocks = 0;     // blocks classified so far
    std::optional<Run> m_run;
    std::vector<SirenTone> m_done;
};
