#pragma once

// A system library opened when first needed, for the parts of the tool that only some
// commands use: the dynamic loader then spends nothing on it at the start of the others.

#include <string>

namespace quorvel::sound {

// Opens `name` (a soname such as "libasound.so.2") for the rest of the process; nullptr with
// the loader's reason in `error`.
void* OpenSharedLibrary(const char* name, std::string& error);

// The address of `symbol` in `library`; nullptr with a reason naming both in `error`.
void* FindSymbol(void* library, const char* libraryName, const char* symbol, std::string& error);

template <typename Pointer>
bool FindSymbol(void* library, const char* libraryName, const char* symbol, Pointer& pointer,
                std::string& error) {
    pointer = reinterpret_cast<Pointer>(FindSymbol(library, libraryName, symbol, error));
    return pointer != nullptr;
}

// The calls of the library `name`, opened and looked up once for the rest of the process:
// `find(library, name, calls, error)` fills `calls` from the opened library, false with the
// reason in `error` when one is missing. nullptr with "`use`: reason" in `error` when the
// library cannot be used. Safe from any thread (one load per kind of `Calls`).
template <typename Calls>
const Calls* LoadLibraryCalls(const char* name, const char* use,
                              bool (*find)(void*, const char*, Calls&, std::string&),
                              std::string& error) {
    struct Loaded {
        Calls calls{};
        std::string error;
        bool loaded = false;
    };
    static const Loaded library = [&] {
        Loaded loading;
        void* opened = OpenSharedLibrary(name, loading.error);
        loading.loaded = opened && find(opened, name, loading.calls, loading.error);
        return loading;
    }();
    if (!library.loaded) error = std::string(use) + ": " + library.error;
    return library.loaded ? &library.calls : nullptr;
}

}  // namespace quorvel::sound
