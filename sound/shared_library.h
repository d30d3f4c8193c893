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

}  // namespace quorvel::sound
