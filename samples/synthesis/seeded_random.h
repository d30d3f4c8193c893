#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace quorvel::samples::synthesis {

// Random numbers that come out the same on every platform for the same seed: the 32-bit
// Mersenne Twister is laid down exactly by the C++ standard, while its distributions are not.
class SeededRandom {
public:
    explicit SeededRandom(std::uint32_t seed) : m_engine(seed) {}

    // Uniform in 0 .. count - 1 (count at least 1).
    std::uint32_t Below(std::uint32_t count);
    // Uniform in (0, 1].
    double Unit();
    // Standard normal, by the Box-Muller transform.
    double Gaussian();
    // `count` distinct places in 0 .. population - 1 (count at most population), in the
    // order drawn.
    std::vector<std::size_t> Distinct(std::size_t population, std::size_t count);

private:
    std::mt19937 m_engine;
};

}  // namespace quorvel::samples::synthesis
