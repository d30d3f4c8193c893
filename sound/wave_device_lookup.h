#pragma once

#include <string>

namespace quorvel::sound {

// The wave-in or wave-out device that --device and --play-device name: the first whose name,
// as --list-devices prints it, starts with `name`; the wave mapper (the system's default) for
// no name or "default". False when the system has no such device.
bool FindWaveInDevice(const std::string& name, unsigned& device);
bool FindWaveOutDevice(const std::string& name, unsigned& device);

}  // namespace quorvel::sound
