#include "seeded_random.h"

#include <cmath>
#include <numbers>

std::uint32_t SeededRandom::Below(std::uint32_t count) {
    // The high word of a 32 x 32 bit product: uniform enough for positions in a frame.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(m_engine()) * count) >> 32);
}

double SeededRandom::Unit() {
    return (static_cast<double>(m_engine()) + 1.0) / 4294967296.0;
}

double SeededRandom::Gaussian() {
    const double radius = std::sqrt(-2.0 * std::log(Unit()));
    return radius * std::cos(2.0 * std::numbers::pi * Unit());
}
