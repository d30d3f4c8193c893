// The FSK discriminator against the correlators it stands for, worked out one value at a time
// in double: the offset removed, the signal shifted down by the centre between the tones,
// low-passed, turned by each tone's offset and summed over the last bit; and by the values
// it gives for what a receiver hears: a tone, the other tone, digital silence.
#include "receive/fms/fsk_discriminator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "receive/stages/blackman_low_pass.h"

namespace quorvel {

namespace {

struct Values {
    std::vector<float> soft, level;
};

Values Discriminate(double rate, const std::vector<float>& input, std::size_t chunk) {
    receive::fms::FskDiscriminator discriminator(rate);
    receive::fms::FskSoftSignal signal;
    const std::span<const float> all(input);
    for (std::size_t first = 0; first < all.size(); first += chunk)
        discriminator.Feed(all.subspan(first, std::min(chunk, all.size() - first)), signal);
    discriminator.Finish(signal);
    Values values;
    for (std::int64_t n = 0; n < signal.soft.End(); ++n) {
        values.soft.push_back(signal.soft.At(n));
        values.level.push_back(signal.level.At(n));
    }
    return values;
}

// The correlators straight from their description. A value stands for the middle of its bit:
// the bit's low-passed samples run to window / 2 after it, each low-pass centred on its own.
Values Reference(double rate, const std::vector<float>& input) {
    const auto half = static_cast<std::size_t>(std::lround(0.0025 * rate / 2.0));
    const std::vector<double> lowPass = receive::stages::BlackmanLowPassTaps(1000.0 / rate, half);
    const auto window = static_cast<std::size_t>(std::lround(rate / air::kFmsBitsPerSecond));
    const auto trail = static_cast<std::ptrdiff_t>(half + window / 2);
    // Silence follows the input through the high-pass for as far as the last value reaches.
    std::vector<double> passed(input.size() + static_cast<std::size_t>(trail));
    const double pole = std::exp(-2.0 * std::numbers::pi * 30.0 / rate);
    double previous = 0.0, output = 0.0;
    for (std::size_t n = 0; n < passed.size(); ++n) {
        const double sample = n < input.size() ? input[n] : 0.0;
        output = pole * output + sample - previous;
        previous = sample;
        passed[n] = output;
    }
    const double centre = 2.0 * std::numbers::pi * 1500.0 / rate;
    const double offset = 2.0 * std::numbers::pi * 300.0 / rate;
    const auto shiftedLowPassed = [&](std::ptrdiff_t c) {
        std::complex<double> sum;
        for (std::size_t k = 0; k < lowPass.size(); ++k) {
            const std::ptrdiff_t at =
                c + static_cast<std::ptrdiff_t>(k) - static_cast<std::ptrdiff_t>(half);
            if (at < 0) continue;
            sum += lowPass[k] * passed[static_cast<std::size_t>(at)] *
                   std::polar(1.0, -centre * static_cast<double>(at));
        }
        return sum;
    };
    Values values;
    const double windowSquared = static_cast<double>(window * window);
    for (std::size_t o = 0; o < input.size(); ++o) {
        std::complex<double> mark, space;
        const std::ptrdiff_t last =
            static_cast<std::ptrdiff_t>(o) + trail - static_cast<std::ptrdiff_t>(half);
        for (std::size_t q = 0; q < window; ++q) {
            const std::ptrdiff_t c = last - static_cast<std::ptrdiff_t>(q);
            const std::complex<double> sample = shiftedLowPassed(c);
            mark += sample * std::polar(1.0, offset * static_cast<double>(c));
            space += sample * std::polar(1.0, -offset * static_cast<double>(c));
        }
        const double total = std::norm(mark) + std::norm(space);
        values.level.push_back(static_cast<float>(total / windowSquared));
        values.soft.push_back(total > 1e-12 * windowSquared
                                  ? static_cast<float>((std::norm(mark) - std::norm(space)) / total)
                                  : 0.0f);
    }
    return values;
}

// FSK at 1200 Bd in noise, with an offset, then digital silence.
std::vector<float> Keyed(double rate) {
    std::mt19937 engine(3);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::uniform_int_distribution<int> bit(0, 1);
    std::vector<float> samples(static_cast<std::size_t>(0.25 * rate));
    double phase = 0.0;
    double hertz = air::kFmsMarkHertz;
    for (std::size_t n = 0; n < samples.size() * 3 / 4; ++n) {
        if (n % static_cast<std::size_t>(rate / air::kFmsBitsPerSecond) == 0)
            hertz = bit(engine) ? air::kFmsMarkHertz : air::kFmsSpaceHertz;
        phase += 2.0 * std::numbers::pi * hertz / rate;
        samples[n] = 0.1f + 0.5f * static_cast<float>(std::sin(phase)) + noise(engine);
    }
    return samples;
}

// Soft values within `tolerance`, levels within it relative to their size.
void ExpectAlike(const Values& actual, const Values& expected, double tolerance) {
    ASSERT_EQ(actual.soft.size(), expected.soft.size());
    for (std::size_t n = 0; n < actual.soft.size(); ++n) {
        ASSERT_NEAR(actual.soft[n], expected.soft[n], tolerance) << n;
        ASSERT_NEAR(actual.level[n], expected.level[n], tolerance * expected.level[n] + 1e-9) << n;
    }
}

// 12000 Hz gives an even bit window, whose values stand half a sample after its middle.
TEST(FskDiscriminator, MatchesTheCorrelatorsItStandsFor) {
    for (const double rate : {8000.0, 11025.0, 12000.0, 16000.0}) {
        SCOPED_TRACE(rate);
        const std::vector<float> input = Keyed(rate);
        const Values whole = Discriminate(rate, input, input.size());
        ExpectAlike(whole, Reference(rate, input), 1e-4);
        // The chunks a pipe happens to deliver change nothing beyond rounding (none with SSE;
        // the x87 of the 32-bit Windows build keeps the high-pass in longer registers within
        // a chunk than across).
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{333}, std::size_t{1500}}) {
            SCOPED_TRACE(chunk);
            ExpectAlike(Discriminate(rate, input, chunk), whole, 1e-6);
        }
    }
}

struct SteadyCase {
    const char* heard;
    double hertz;
    float amplitude;
    float soft, level;  // in the middle of the tone
};

// A full-scale tone reads about 0.35 in level; the tones are not orthogonal over one bit, so a
// steady one reads about +-0.40 in soft; silence reads exactly 0.
const SteadyCase kSteadyCases[] = {
    {"mark tone", air::kFmsMarkHertz, 1.0f, 0.40f, 0.35f},
    {"space tone", air::kFmsSpaceHertz, 1.0f, -0.40f, 0.35f},
    {"quiet mark tone", air::kFmsMarkHertz, 0.01f, 0.40f, 0.35e-4f},
    {"digital silence", 0.0, 0.0f, 0.0f, 0.0f},
};

TEST(FskDiscriminator, ValuesOfSteadySignals) {
    constexpr double kRate = 11025.0;
    for (const SteadyCase& c : kSteadyCases) {
        SCOPED_TRACE(c.heard);
        std::vector<float> input(2000);
        for (std::size_t n = 0; n < input.size(); ++n) {
            input[n] = c.amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * c.hertz /
                                                                 kRate * static_cast<double>(n)));
        }
        const Values values = Discriminate(kRate, input, 512);
        EXPECT_NEAR(values.soft[1000], c.soft, 0.01);
        EXPECT_NEAR(values.level[1000], c.level, 0.03 * c.level);
        if (c.amplitude == 0.0f) {
            for (const float soft : values.soft) ASSERT_EQ(soft, 0.0f);
        }
    }
}

}  // namespace

}  // namespace quorvel
