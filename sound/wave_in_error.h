#pragma once

#include <string>

namespace quorvel::sound {

// The one-line reason for a failed wave-in call: `what` the call was for ("cannot open"),
// then the system's text for its multimedia result `code` (an MMRESULT), as in
// "cannot open: The specified device is already in use." for MMSYSERR_ALLOCATED, or
// "error N" for a result the system has no text for.
std::string WaveInFailure(const char* what, unsigned code);

}  // namespace quorvel::sound
