#include "sound/alsa_library.h"

#include "sound/shared_library.h"

namespace quorvel::sound {

namespace {

constexpr char kLibraryName[] = "libasound.so.2";

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

struct LoadedAlsa {
    AlsaLibrary calls;
    std::string error;
    bool loaded = false;

    LoadedAlsa() {
        void* library = OpenSharedLibrary(kLibraryName, error);
        if (!library) return;
#define QUORVEL_ALSA_FIND(name) \
    if (!FindSymbol(library, kLibraryName, #name, calls.name, error)) return;
        QUORVEL_ALSA_CALLS(QUORVEL_ALSA_FIND)
#undef QUORVEL_ALSA_FIND
        if (!FindSymbol(library, kLibraryName, "snd_config", calls.snd_config, error)) return;
        calls.snd_lib_error_set_handler(IgnoreAlsaMessage);
        loaded = true;
    }
};

}  // namespace

const AlsaLibrary* LoadAlsaLibrary(std::string& error) {
    static const LoadedAlsa library;
    if (!library.loaded) error = "cannot use the sound devices: " + library.error;
    return library.loaded ? &library.calls : nullptr;
}

}  // namespace quorvel::sound
