#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"

#include "samples/pocsag_baseband.h"
#include "samples/synthesis/stress_settings.h"

namespace quorvel::samples::synthesis {

// The preamble and `codewords` as NRZ baseband under `stress`, in 8-bit samples at the
// baseband's rate: the bit rate `offsetPercent` above nominal, the peak at `levelDbfs`
// (default the nominal 120 steps), noise at `snrDb`, and `flippedBits` distinct codeword
// bits inverted, the preamble intact. Fails when more bits are to be flipped than the
// codewords carry or the signal would not fit a WAVE file.
Result<std::vector<std::uint8_t>> SynthesizePocsagBaseband(
    const std::vector<std::uint32_t>& codewords, const PocsagBaseband& baseband,
    const StressSettings& stress);

}  // namespace quorvel::samples::synthesis
