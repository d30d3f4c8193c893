#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sound/sample_source.h"

// Where decode takes its samples from: a WAVE file or stream, raw samples, or a sound device.
struct DecodeInput {
    std::string file = "-";  // "-" for standard input
    bool raw = false;
    std::uint32_t rawRate = 0;
    std::optional<std::string> device;  // set for --device; empty for the default device
};

// Opens the input; nullptr with a reason in `error` (without the input's name).
std::unique_ptr<SampleSource> OpenDecodeInput(const DecodeInput& input, std::string& error);

// The input as errors name it: "standard input", the file, "sound device NAME".
std::string DecodeInputName(const DecodeInput& input);
