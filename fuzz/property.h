#pragma once

#include <cstdio>
#include <cstdlib>

namespace quorvel {

// Stops the run when a property of the code under test does not hold, so that libFuzzer
// keeps the input that broke it.
inline void RequireProperty(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property violated: %s\n", property);
    std::abort();
}

}  // namespace quorvel
