#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace quorvel::cli {

// One channel to decode: its number in the input (1 for the first) and the label it was
// given, if any.
struct ChannelPick {
    std::size_t number = 1;
    std::string label;
};

// The channels decode --channels names: all of them, or those of a list.
struct ChannelSelection {
    bool all = false;
    std::vector<ChannelPick> picks;  // in the order given, each number once
};

// Reads "all" or a list "N[=LABEL],..." (N from 1 to kMaxChannels); fails otherwise.
inline constexpr std::size_t kMaxChannels = 64;
Result<ChannelSelection> ParseChannelSelection(const std::string& text);

// Adds --channels all|LIST to `command`; `selection` is set when it was given.
CLI::Option* AddChannelOption(CLI::App& command, std::optional<ChannelSelection>& selection);

// The picks of `selection` for an input of `channels` channels (all of them for "all"); it
// fails when the list names a channel the input lacks.
Result<std::vector<ChannelPick>> PickedChannels(const ChannelSelection& selection,
                                                std::size_t channels);

// A device's NAME[=LABEL], as --device takes it.
struct DeviceChoice {
    std::string name;   // empty for the default device
    std::string label;  // empty when none was given
};
DeviceChoice ParseDeviceChoice(const std::string& text);

// A channel's label: the one given with --channels, else `inputLabel` (a device's label or
// name, empty for a file) followed by ":" and the number when `numbered` (channels were
// picked), or the number alone for a file.
std::string ChannelLabel(const ChannelPick& pick, const std::string& inputLabel, bool numbered);

}  // namespace quorvel::cli
