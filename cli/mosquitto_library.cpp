#include "cli/mosquitto_library.h"

#include "sound/shared_library.h"

namespace quorvel::cli {

namespace {

constexpr char kLibraryName[] = "libmosquitto.so.1";

struct LoadedMosquitto {
    MosquittoLibrary calls;
    std::string error;
    bool loaded = false;

    LoadedMosquitto() {
        void* library = sound::OpenSharedLibrary(kLibraryName, error);
        if (!library) return;
#define QUORVEL_MOSQUITTO_FIND(name) \
    if (!sound::FindSymbol(library, kLibraryName, #name, calls.name, error)) return;
        QUORVEL_MOSQUITTO_CALLS(QUORVEL_MOSQUITTO_FIND)
#undef QUORVEL_MOSQUITTO_FIND
        loaded = true;
    }
};

}  // namespace

const MosquittoLibrary* LoadMosquittoLibrary(std::string& error) {
    static const LoadedMosquitto library;
    if (!library.loaded) error = "cannot use MQTT: " + library.error;
    return library.loaded ? &library.calls : nullptr;
}

}  // namespace quorvel::cli
