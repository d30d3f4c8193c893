#include "tests/support/signal_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace quorvel {

namespace {
constexpr double kRate = 44100.0;
}

std::vector<double> Centred(const std::vector<std::uint8_t>& samples, std::size_t first,
                            std::size_t count) {
    std::vector<double> x;
    // A stretch that runs past the end is cut short there, so fewer than `count` values can come
    // back.
    for (std::size_t i = first; i < first + count && i < samples.size(); ++i)
        x.push_back(samples[i] - 128.0);
    return x;
}

double ToneAmplitude(const std::vector<double>& x, double hertz) {
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * hertz / kRate;
    for (std::size_t n = 0; n < x.size(); ++n)
        sum += x[n] * std::polar(1.0, -w * static_cast<double>(n));
    // A real tone splits evenly between +f and -f, so the mean holds half its amplitude; doubling
    // makes a tone of amplitude 100 read as 100.
    return 2.0 * std::abs(sum) / static_cast<double>(x.size());
}

double PeakFrequency(const std::vector<double>& x, double guessHertz, double searchHertz) {
    // A grid a quarter of the main lobe's half width apart finds the main lobe, whatever the
    // side lobes; a golden-section search then finds its top.
    const double gridHertz = 0.25 * kRate / static_cast<double>(x.size());
    double best = guessHertz;
    for (double f = guessHertz - searchHertz; f <= guessHertz + searchHertz; f += gridHertz) {
        if (ToneAmplitude(x, f) > ToneAmplitude(x, best)) best = f;
    }
    double low = best - gridHertz, high = best + gridHertz;
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = high - ratio * (high - low), b = low + ratio * (high - low);
    double fa = ToneAmplitude(x, a), fb = ToneAmplitude(x, b);
    // With this ratio an inner point of the old interval is also one of the shrunken interval, so
    // a round costs one new ToneAmplitude. An interval of 1 Hz falls below 0.001 Hz in 15 rounds.
    while (high - low > 0.001) {
        if (fa < fb) {
            low = a;
            a = b;
            fa = fb;
            b = low + ratio * (high - low);
            fb = ToneAmplitude(x, b);
        } else {
            high = b;
            b = a;
            fb = fa;
            a = high - ratio * (high - low);
            fa = ToneAmplitude(x, a);
        }
    }
    return (low + high) / 2.0;
}

double PeakDbfs(const std::vector<double>& x) {
    double peak = 0.0;
    for (const double v : x) peak = std::max(peak, std::fabs(v));
    // A stretch lying wholly on the zero line gives minus infinity.
    return 20.0 * std::log10(peak / 127.0);
}

double MeanSquare(const std::vector<double>& x) {
    double sum = 0.0;
    for (const double v : x) sum += v * v;
    return sum / static_cast<double>(x.size());
}

std::size_t FirstSounding(const std::vector<std::uint8_t>& samples) {
    return static_cast<std::size_t>(
        std::find_if(samples.begin(), samples.end(), [](std::uint8_t s) { return s != 128; }) -
        samples.begin());
}

std::size_t LastSounding(const std::vector<std::uint8_t>& samples) {
    const auto last =
        std::find_if(samples.rbegin(), samples.rend(), [](std::uint8_t s) { return s != 128; });
    return samples.size() - 1 - static_cast<std::size_t>(last - samples.rbegin());
}

std::vector<int> ReadFskBits(const std::vector<std::uint8_t>& samples, double first,
                             double bitsPerSecond, std::size_t count) {
    std::vector<int> bits;
    const double samplesPerBit = kRate / bitsPerSecond;
    for (std::size_t k = 0; k < count; ++k) {
        // Both edges are rounded from `first`, not from the previous bit, so rounding errors don't
        // add up. At 1200 bit/s a bit takes 36.75 samples, and the edges from 0 are 0, 37, 74,
        // 110, 147.
        const auto start =
            static_cast<std::size_t>(std::lround(first + static_cast<double>(k) * samplesPerBit));
        const auto end = static_cast<std::size_t>(
            std::lround(first + static_cast<double>(k + 1) * samplesPerBit));
        const std::vector<double> x = Centred(samples, start, end - start);
        bits.push_back(ToneAmplitude(x, 1200.0) > ToneAmplitude(x, 1800.0) ? 1 : 0);
    }
    return bits;
}

}  // namespace quorvel
