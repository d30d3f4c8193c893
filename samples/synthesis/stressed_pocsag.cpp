#include "samples/synthesis/stressed_pocsag.h"

#include <cmath>

#include "air/pocsag_air_format.h"
#include "samples/synthesis/seeded_random.h"
#include "samples/synthesis/signal_finish.h"

namespace quorvel::samples::synthesis {

Result<std::vector<std::uint8_t>> SynthesizePocsagBaseband(
    const std::vector<std::uint32_t>& codewords, const PocsagBaseband& baseband,
    const StressSettings& stress) {
    std::vector<std::uint32_t> sent = codewords;
    const std::size_t codewordBits = std::size_t{air::kPocsagCodewordBits} * sent.size();
    const auto flips = static_cast<std::size_t>(stress.flippedBits);
    if (flips > codewordBits) {
        return Error{"--flip-bits " + std::to_string(flips) + " is more than the codewords' " +
                     std::to_string(codewordBits) + " bits"};
    }
    SeededRandom random(stress.flipSeed);
    for (const std::size_t place : random.Distinct(codewordBits, flips)) {
        sent[place / air::kPocsagCodewordBits] ^=
            1u << (air::kPocsagCodewordBits - 1 - place % air::kPocsagCodewordBits);
    }

    const double bitsPerSecond = baseband.bitRate * (1.0 + stress.offsetPercent / 100.0);
    const double sampleCount = std::ceil(static_cast<double>(PocsagBitCount(sent.size())) *
                                         baseband.samplesPerSecond / bitsPerSecond);
    if (sampleCount > static_cast<double>(kPocsagMaxSamples)) {
        return Error{"the calls are too long for a WAVE file"};
    }
    std::vector<double> samples(static_cast<std::size_t>(sampleCount));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const auto bit = static_cast<std::uint64_t>(static_cast<double>(n) * bitsPerSecond /
                                                    baseband.samplesPerSecond);
        samples[n] = PocsagBitSign(PocsagBitAt(sent, bit), baseband.inverted);
    }
    return FinishSignal(samples, samples.size(),
                        PeakSteps(stress.levelDbfs, kPanelFskSteps, stress.sampleBits),
                        stress.snrDb, stress.noiseSeed, stress.sampleBits);
}

}  // namespace quorvel::samples::synthesis
