#pragma once

#include <CLI/CLI.hpp>
#include <ostream>

#include "sound/sound_devices.h"

namespace quorvel::cli {

// The devices for people: each name as --device and --play-device take it, on a line of its
// own, what it does, the system's description, its rates and channels.
void PrintSoundDevices(std::ostream& out, const std::vector<sound::SoundDevice>& devices);

// Adds --list-devices to `command`: it prints the system's devices and ends the program.
void AddListDevicesOption(CLI::App& command);

}  // namespace quorvel::cli
