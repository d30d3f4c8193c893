#include "sound/shared_library.h"

#include <dlfcn.h>

namespace quorvel::sound {

void* OpenSharedLibrary(const char* name, std::string& error) {
    // Never closed: some libraries start threads of their own that outlive any one use.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = "cannot load " + std::string(name) + (reason ? std::string(": ") + reason : "");
    }
    return library;
}

void* FindSymbol(void* library, const char* libraryName, const char* symbol, std::string& error) {
    void* address = dlsym(library, symbol);
    if (!address) error = std::string(libraryName) + " lacks " + symbol;
    return address;
}

}  // namespace quorvel::sound
