// The decimator against its definition, output sample k = the low-pass centred on input
// sample k * factor with silence around the stream, whatever chunks the input comes in; and
// by what it does to tones below and above the new rate's band.
#include "receive/stages/decimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <tuple>
#include <vector>

#include "receive/stages/blackman_low_pass.h"

namespace quorvel {

namespace {

std::vector<float> Decimate(unsigned factor, const std::vector<float>& input, std::size_t chunk) {
    receive::stages::Decimator decimator(factor);
    std::vector<float> output;
    const std::span<const float> all(input);
    for (std::size_t first = 0; first < all.size(); first += chunk)
        decimator.Feed(all.subspan(first, std::min(chunk, all.size() - first)), output);
    decimator.Finish(output);
    return output;
}

std::vector<float> Noise(std::size_t count) {
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> samples(count);
    for (float& sample : samples) sample = uniform(engine);
    return samples;
}

TEST(Decimator, MatchesTheFilterItIsDefinedBy) {
    const std::vector<float> input = Noise(5000);
    for (const unsigned factor : {2u, 3u, 4u, 17u}) {
        const std::size_t half = 8 * std::size_t{factor};
        const std::vector<double> taps = receive::stages::BlackmanLowPassTaps(0.4 / factor, half);
        std::vector<double> expected;
        for (std::size_t centre = 0; centre < input.size(); centre += factor) {
            double sum = 0.0;
            for (std::size_t k = 0; k < taps.size(); ++k) {
                const std::size_t at = centre + k;  // input index + half
                if (at >= half && at - half < input.size()) sum += taps[k] * input[at - half];
            }
            expected.push_back(sum);
        }
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{37}, std::size_t{4096}}) {
            SCOPED_TRACE(testing::Message() << "factor " << factor << ", chunk " << chunk);
            const std::vector<float> output = Decimate(factor, input, chunk);
            ASSERT_EQ(output.size(), expected.size());
            for (std::size_t k = 0; k < output.size(); ++k)
                ASSERT_NEAR(output[k], expected[k], 1e-5) << k;
        }
    }
}

// A tone at 20 % of the new rate passes unchanged; one at 80 %, which would fold back onto
// 20 %, is gone.
TEST(Decimator, KeepsTheBandAndRemovesWhatWouldAlias) {
    for (const unsigned factor : {2u, 4u}) {
        SCOPED_TRACE(factor);
        for (const auto& [share, gainLow, gainHigh] :
             {std::tuple{0.2, 0.999, 1.001}, std::tuple{0.8, 0.0, 1e-3}}) {
            const double cyclesPerSample = share / factor;
            std::vector<float> input(20000);
            for (std::size_t n = 0; n < input.size(); ++n) {
                input[n] = static_cast<float>(
                    std::sin(2.0 * std::numbers::pi * cyclesPerSample * static_cast<double>(n)));
            }
            const std::vector<float> output = Decimate(factor, input, 4096);
            // Away from the ends, where the filter meets the silence around the stream, over
            // whole periods of the tone as the new rate samples it (one cycle in 5 samples).
            double power = 0.0;
            const std::size_t first = 100, count = 10 * ((output.size() - 2 * first) / 10);
            for (std::size_t k = first; k < first + count; ++k) power += output[k] * output[k];
            const double gain = std::sqrt(2.0 * power / static_cast<double>(count));
            EXPECT_GE(gain, gainLow) << share;
            EXPECT_LE(gain, gainHigh) << share;
        }
    }
}

}  // namespace

}  // namespace quorvel
