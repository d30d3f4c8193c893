#include "sound/wave_in_error.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>

namespace quorvel::sound {

std::string WaveInFailure(const char* what, unsigned code) {
    std::array<char, MAXERRORLENGTH> text{};
    const bool known =
        waveInGetErrorTextA(code, text.data(), static_cast<UINT>(text.size())) == MMSYSERR_NOERROR;
    return std::string(what) + ": " + (known ? text.data() : "error " + std::to_string(code));
}

}  // namespace quorvel::sound
