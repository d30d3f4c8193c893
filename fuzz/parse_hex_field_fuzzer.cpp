// ParseHexField against the C library: a field is read as strtoul(text, 0, 16) reads it
// with a 32-bit unsigned long. The host's unsigned long has 64 bits, so the model takes
// strtoull's result and applies the 32-bit range itself: a magnitude above 2^32 - 1
// saturates at 2^32 - 1, sign or not, and a minus sign negates modulo 2^32.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/property.h"
#include "panel/parse_hex_field.h"

namespace {

std::uint32_t Strtoul32(const std::string& text) {
    // The C library stops at the first NUL, as a field's text ends there.
    const char* c = text.c_str();
    std::size_t i = 0;
    while (std::isspace(static_cast<unsigned char>(c[i]))) ++i;
    const bool negative = c[i] == '-';

    errno = 0;
    const unsigned long long result = std::strtoull(c, nullptr, 16);
    if (errno == ERANGE) return 0xFFFFFFFFu;
    const unsigned long long magnitude = negative ? 0ull - result : result;
    if (magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(negative ? 0ull - magnitude : magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    quorvel::RequireProperty(quorvel::panel::ParseHexField(text) == Strtoul32(text),
                             "ParseHexField reads as strtoul does");
    return 0;
}
