#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "messages/pocsag_message.h"

namespace quorvel::telegram {

// Lays out `calls` in the order given as one transmission, without the preamble: batches
// of the sync codeword and 16 codewords. Each address goes into the frame its RIC's low 3
// bits choose (in the next batch when that frame has passed), its message codewords follow
// it across frames and batches, the idle codeword fills every unused place and the last
// batch is filled to its end; at least one idle codeword follows the last call, so that it
// ends as every call ends, even when it fills its batch. Fails for a RIC, function or text
// that cannot be sent, naming the call by its position (from 1) when there are several.
Result<std::vector<std::uint32_t>> BuildPocsagTransmission(
    const std::vector<messages::PocsagCall>& calls);

}  // namespace quorvel::telegram
