#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sound/sample_source.h"
#include "sound/sample_sources.h"

namespace quorvel::cli {

// Where decode takes its samples from when it reads no sound device: a WAVE file or stream,
// or raw samples.
struct DecodeInput {
    std::string file = "-";  // "-" for standard input
    bool raw = false;
    std::uint32_t rawRate = 0;
    std::size_t rawChannels = 1;
};

// Opens the input with the first or all of its channels; nullptr with a reason in `error`
// (without the input's name).
std::unique_ptr<sound::SampleSource> OpenDecodeInput(const DecodeInput& input,
                                                     sound::ChannelUse use, std::string& error);

// The input as errors name it: "standard input" or the file.
std::string DecodeInputName(const DecodeInput& input);

}  // namespace quorvel::cli
