/*
 * Loads libmosquitto at run time and fills a table of function pointers, one for each call listed
 * in QUORVEL_MOSQUITTO_CALLS.
 */
#include "cli/mosquitto_library.h"

#include "sound/shared_library.h"

namespace quorvel::cli {

namespace {

bool FindMosquittoCalls(void* library, const char* name, MosquittoLibrary& calls,
                        std::string& error) {
// The member name doubles as the symbol name; the first symbol not found ends the search with
// false.
#define QUORVEL_MOSQUITTO_FIND(call) \
    if (!sound::FindSymbol(library, name, #call, calls.call, error)) return false;
    QUORVEL_MOSQUITTO_CALLS(QUORVEL_MOSQUITTO_FIND)
#undef QUORVEL_MOSQUITTO_FIND
    return true;
}

}  // namespace

const MosquittoLibrary* LoadMosquittoLibrary(std::string& error) {
    return sound::LoadLibraryCalls<MosquittoLibrary>("libmosquitto.so.1", "cannot use MQTT",
                                                     FindMosquittoCalls, error);
}

}  // namespace quorvel::cli
