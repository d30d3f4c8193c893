#include "sound/alsa_library.h"

#include "sound/shared_library.h"

namespace quorvel::sound {

namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

bool FindAlsaCalls(void* library, const char* name, AlsaLibrary& calls, std::string& error) {
#define QUORVEL_ALSA_FIND(call) \
    if (!FindSymbol(library, name, #call, calls.call, error)) return false;
    QUORVEL_ALSA_CALLS(QUORVEL_ALSA_FIND)
#undef QUORVEL_ALSA_FIND
    if (!FindSymbol(library, name, "snd_config", calls.snd_config, error)) return false;
    calls.snd_lib_error_set_handler(IgnoreAlsaMessage);
    return true;
}

}  // namespace

const AlsaLibrary* LoadAlsaLibrary(std::string& error) {
    return LoadLibraryCalls<AlsaLibrary>("libasound.so.2", "cannot use the sound devices",
                                         FindAlsaCalls, error);
}

}  // namespace quorvel::sound
