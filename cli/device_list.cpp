#include "cli/device_list.h"

#include <iostream>

namespace quorvel::cli {

namespace {

// Plugins that take any channel count state an upper limit of about 2^30.
constexpr unsigned kAnyChannels = 1024;

std::string Directions(const sound::SoundDevice& device) {
    if (device.capture && device.playback) return "capture and playback";
    return device.capture ? "capture" : "playback";
}

std::string Abilities(const sound::SoundDevice& device) {
    if (device.rates.empty()) return "busy or not to be asked now";
    std::string text = "rates";
    for (const std::uint32_t rate : device.rates) text += " " + std::to_string(rate);
    text += " Hz, ";
    if (device.maxChannels >= kAnyChannels) return text + "any number of channels";
    if (device.minChannels == device.maxChannels)
        return text + std::to_string(device.maxChannels) +
               (device.maxChannels == 1 ? " channel" : " channels");
    return text + std::to_string(device.minChannels) + " to " + std::to_string(device.maxChannels) +
           " channels";
}

}  // namespace

void PrintSoundDevices(std::ostream& out, const std::vector<sound::SoundDevice>& devices) {
    if (devices.empty()) out << "no sound devices\n";
    for (const sound::SoundDevice& device : devices) {
        out << device.name << "  (" << Directions(device) << ")\n";
        if (!device.description.empty()) out << "    " << device.description << "\n";
        out << "    " << Abilities(device) << "\n";
    }
}

void AddListDevicesOption(CLI::App& command) {
    command.add_flag_callback(
        "--list-devices",
        [] {
            PrintSoundDevices(std::cout, sound::ListSoundDevices());
            throw CLI::Success();
        },
        "List the capture and playback devices, with the names --device and --play-device "
        "take, their rates and channels, and end.");
}

}  // namespace quorvel::cli
