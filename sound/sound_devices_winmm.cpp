#include <windows.h>
#include <mmsystem.h>

#include "sound/sound_devices.h"

namespace quorvel::sound {

namespace {

// The rates whose format bits the system states for a device (11025, 22050, 44100 Hz and
// 48000 or 96000 Hz where it names them); wave-in and wave-out convert to the others.
struct RateBits {
    std::uint32_t rate;
    DWORD bits;
};
constexpr RateBits kRateBits[] = {
    {11025, WAVE_FORMAT_1M16 | WAVE_FORMAT_1S16 | WAVE_FORMAT_1M08 | WAVE_FORMAT_1S08},
    {22050, WAVE_FORMAT_2M16 | WAVE_FORMAT_2S16 | WAVE_FORMAT_2M08 | WAVE_FORMAT_2S08},
    {44100, WAVE_FORMAT_4M16 | WAVE_FORMAT_4S16 | WAVE_FORMAT_4M08 | WAVE_FORMAT_4S08},
    {48000, WAVE_FORMAT_48M16 | WAVE_FORMAT_48S16 | WAVE_FORMAT_48M08 | WAVE_FORMAT_48S08},
};

// Wave-in and wave-out take any of the listed rates: the system converts.
std::vector<std::uint32_t> Rates(DWORD formats) {
    std::vector<std::uint32_t> rates(std::begin(kListedRates), std::end(kListedRates));
    bool any = false;
    for (const RateBits& bits : kRateBits) any = any || (formats & bits.bits) != 0;
    return any ? rates : std::vector<std::uint32_t>{};
}

SoundDevice Device(const char* name, WORD channels, DWORD formats, bool capture) {
    SoundDevice device;
    device.name = name;
    device.description = capture ? "wave-in device" : "wave-out device";
    device.capture = capture;
    device.playback = !capture;
    device.rates = Rates(formats);
    device.minChannels = 1;
    device.maxChannels = channels;
    return device;
}

}  // namespace

std::vector<SoundDevice> ListSoundDevices() {
    std::vector<SoundDevice> devices;
    // The wave mapper, which --device and --play-device take as "default" or no name.
    if (waveInGetNumDevs() > 0 || waveOutGetNumDevs() > 0) {
        SoundDevice mapper = Device("default", 2, WAVE_FORMAT_4S16, true);
        mapper.description = "the system's default input and output";
        mapper.capture = waveInGetNumDevs() > 0;
        mapper.playback = waveOutGetNumDevs() > 0;
        devices.push_back(std::move(mapper));
    }
    for (UINT i = 0; i < waveInGetNumDevs(); ++i) {
        WAVEINCAPSA caps{};
        if (waveInGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR)
            devices.push_back(Device(caps.szPname, caps.wChannels, caps.dwFormats, true));
    }
    for (UINT i = 0; i < waveOutGetNumDevs(); ++i) {
        WAVEOUTCAPSA caps{};
        if (waveOutGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR)
            devices.push_back(Device(caps.szPname, caps.wChannels, caps.dwFormats, false));
    }
    return devices;
}

}  // namespace quorvel::sound
