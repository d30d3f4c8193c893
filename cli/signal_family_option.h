#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "receive/streaming_decoder.h"

namespace quorvel::cli {

// --signals LIST: the signal families decode listens for, by name and separated by commas
// (fms, five-tone, siren, pocsag); all of them when the option is not given.
void AddSignalFamilyOption(CLI::App* command, std::string& list);

// The families of a list the option accepted; all when it is empty.
receive::SignalFamilies SignalFamiliesNamed(const std::string& list);

}  // namespace quorvel::cli
