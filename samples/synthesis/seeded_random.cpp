#include "samples/synthesis/seeded_random.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace quorvel::samples::synthesis {

std::uint32_t SeededRandom::Below(std::uint32_t count) {
    // The high word of a 32 x 32 bit product: uniform enough for positions in a frame.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(m_engine()) * count) >> 32);
}

double SeededRandom::Unit() { return (static_cast<double>(m_engine()) + 1.0) / 4294967296.0; }

double SeededRandom::Gaussian() {
    const double radius = std::sqrt(-2.0 * std::log(Unit()));
    return radius * std::cos(2.0 * std::numbers::pi * Unit());
}

std::vector<std::size_t> SeededRandom::Distinct(std::size_t population, std::size_t count) {
    std::vector<std::size_t> places(population);
    for (std::size_t i = 0; i < population; ++i) places[i] = i;
    // The first `count` places of a partial Fisher-Yates shuffle.
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t pick = k + Below(static_cast<std::uint32_t>(population - k));
        std::swap(places[k], places[pick]);
    }
    places.resize(count);
    return places;
}

}  // namespace quorvel::samples::synthesis
