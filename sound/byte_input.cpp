#include "byte_input.h"

bool ReadExactly(ByteInput& input, std::span<std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t got = input.Read(bytes);
        if (got == 0) return false;
        bytes = bytes.subspan(got);
    }
    return true;
}
