#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "air/five_tone_tables.h"

namespace quorvel::cli {

// --tones STANDARD: one of the five-tone standards by its name (ZVEI1, ZVEI2, ZVEI3, DZVEI,
// CCIR, EEA), as the sending and the decoding commands both take it: the sending commands
// send ZVEI1 without it, decode listens for every standard.
void AddFiveToneStandardOption(CLI::App* command, std::string& name, const std::string& help);

// The standard of a name the option accepted, ZVEI1 for none.
const air::FiveToneStandard& FiveToneStandardNamed(const std::string& name);

}  // namespace quorvel::cli
