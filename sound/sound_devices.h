#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::sound {

// A sound device as the system offers it, under the name that --device (capture) and
// --play-device (playback) take.
struct SoundDevice {
    std::string name;
    std::string description;  // the system's own words for it, one line
    bool capture = false;
    bool playback = false;
    // The common rates from 8000 to 48000 Hz it takes, and its channel counts; empty and 0
    // when it could not be asked (busy, or a device that needs another to be running).
    std::vector<std::uint32_t> rates;
    unsigned minChannels = 0;
    unsigned maxChannels = 0;
};

// The capture and playback devices of the system: ALSA's PCM devices on Linux, the
// wave-in and wave-out devices on Windows (the system's default first).
std::vector<SoundDevice> ListSoundDevices();

// The rates the lists ask devices about, in Hz.
inline constexpr std::uint32_t kListedRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};

}  // namespace quorvel::sound
