#include "sound/wave_device_lookup.h"

#include <windows.h>
#include <mmsystem.h>

namespace quorvel::sound {

namespace {

template <typename Caps, typename GetCaps>
bool FindDevice(const std::string& name, UINT count, GetCaps getCaps, unsigned& device) {
    if (count == 0) return false;
    if (name.empty() || name == "default") {
        device = WAVE_MAPPER;
        return true;
    }
    for (UINT i = 0; i < count; ++i) {
        Caps caps{};
        if (getCaps(i, &caps, sizeof caps) == MMSYSERR_NOERROR &&
            std::string(caps.szPname).rfind(name, 0) == 0) {
            device = i;
            return true;
        }
    }
    return false;
}

}  // namespace

bool FindWaveInDevice(const std::string& name, unsigned& device) {
    return FindDevice<WAVEINCAPSA>(name, waveInGetNumDevs(), waveInGetDevCapsA, device);
}

bool FindWaveOutDevice(const std::string& name, unsigned& device) {
    return FindDevice<WAVEOUTCAPSA>(name, waveOutGetNumDevs(), waveOutGetDevCapsA, device);
}

}  // namespace quorvel::sound
