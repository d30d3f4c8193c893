// The low-pass the decimator and the FSK discriminator are built on, checked by its
// frequency response: unit gain at 0 Hz, half the amplitude at the cutoff, flat below and
// 60 dB down above a transition band of three taps' worth on either side.
#include "receive/stages/blackman_low_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace quorvel {

namespace {

double Response(const std::vector<double>& taps, double cyclesPerSample) {
    std::complex<double> sum;
    for (std::size_t k = 0; k < taps.size(); ++k) {
        sum += taps[k] *
               std::polar(1.0, -2.0 * std::numbers::pi * cyclesPerSample * static_cast<double>(k));
    }
    return std::abs(sum);
}

struct LowPassCase {
    const char* use;
    double cutoffPerSample;
    std::size_t halfTaps;
};

const LowPassCase kCases[] = {
    {"decimator by 2", 0.4 / 2, 16},
    {"decimator by 17 (192 kHz)", 0.4 / 17, 136},
    {"discriminator at 11025 Hz", 1000.0 / 11025.0, 14},
    {"discriminator at 8000 Hz", 1000.0 / 8000.0, 10},
};

TEST(BlackmanLowPass, ResponseAsDesigned) {
    for (const LowPassCase& c : kCases) {
        SCOPED_TRACE(c.use);
        const std::vector<double> taps =
            receive::stages::BlackmanLowPassTaps(c.cutoffPerSample, c.halfTaps);
        ASSERT_EQ(taps.size(), 2 * c.halfTaps + 1);
        for (std::size_t k = 0; k < c.halfTaps; ++k)
            EXPECT_NEAR(taps[k], taps[taps.size() - 1 - k], 1e-15);
        EXPECT_NEAR(Response(taps, 0.0), 1.0, 1e-12);
        EXPECT_NEAR(Response(taps, c.cutoffPerSample), 0.5, 0.01);
        const double transition = 3.0 / static_cast<double>(taps.size());
        for (double f = 0.0; f <= c.cutoffPerSample - transition; f += 0.001)
            EXPECT_NEAR(Response(taps, f), 1.0, 1e-3) << f;
        for (double f = c.cutoffPerSample + transition; f <= 0.5; f += 0.001)
            EXPECT_LT(Response(taps, f), 1e-3) << f;
    }
}

}  // namespace

}  // namespace quorvel
